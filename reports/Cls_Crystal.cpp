/*
 * Runs a report file. ShowReport finds the folder through Localizar_Relatorio (the given folder,
 * then fallback_folders) and opens the file. apply then logs every table on through the shared
 * connection and sets sub-report formulas and selections, formulas, SQL and selections, after
 * which ShowReport sets parameters and sort fields and prints, previews or returns the report
 * unshown. Boxes, printing and preview go through host(), which is the installed ReportHost or,
 * when none is installed, a LogHost that logs warnings and errors and raises on print and preview.
 * Free helpers normalize folders, list mail attachments from the settings table and turn parameter
 * text into dates or times.
 */
#include "reports/Cls_Crystal.h"

#include "core/mod_Coletor.h"
#include "platform/Error.h"
#include "platform/report_engine/Report.h"
#include "reports/ReportHost.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSettings>
#include <QTime>
#include <optional>

Q_LOGGING_CATEGORY(lcRelatorio, "coletor.relatorio")

using platform::report_engine::Report;

namespace {

// A function-local static, null until install_report_host sets it; host() reads it on each call,
// so installing or clearing takes effect from the next box.
ReportHost*& installed_host()
{
    static ReportHost* host = nullptr;
    return host;
}

// Boxes of a run without screens go to the log.
class LogHost final : public ReportHost
{
public:
    void warning(const QString& text) override { qCWarning(lcRelatorio).noquote() << text; }
    void error_box(const std::exception& error) override { qCWarning(lcRelatorio) << error.what(); }
    // ShowReport catches this only on the preview path; from printer_setup or print the error
    // reaches ShowReport's caller.
    bool printer_setup(Report&) override { throw no_screens(); }
    void print(Report&, bool) override { throw no_screens(); }
    bool preview(const std::shared_ptr<Report>&, const PreviewRequest&) override { throw no_screens(); }

private:
    static platform::Error no_screens()
    {
        return platform::Error(-1, QStringLiteral("Cls_Crystal.ShowReport()"),
                               QStringLiteral("Não há tela para imprimir ou visualizar relatórios nesta execução."));
    }
};

ReportHost& host()
{
    static LogHost log_host;
    return installed_host() ? *installed_host() : log_host;
}

platform::Error index_error()
{
    return platform::Error(9, QStringLiteral("Cls_Crystal"), QStringLiteral("Índice fora do intervalo."));
}

// "(own) AND (given)": a bare AND would bind to the last term of an own formula holding "or".
QString joined_selection(const QString& own, const QString& given)
{
    // Own text of blanks counts as empty. Example: own "{a}=1 or {b}=2" and given "{c}=3" give
    // "({a}=1 or {b}=2) AND ({c}=3)".
    if (own.trimmed().isEmpty())
        return given;
    return u'(' + own + QStringLiteral(") AND (") + given + u')';
}

void log_on_tables(Report& report)
{
    // Checked for the main report and again for each sub-report opened in apply.
    if (!mod_Coletor::gobjConexao)
        throw platform::Error(-1, QStringLiteral("Cls_Crystal.ShowReport()"),
                              QStringLiteral("Não há conexão com o banco de dados."));
    for (platform::report_engine::Table& table : report.tables())
        report.log_on(table, *mod_Coletor::gobjConexao);
}

} // namespace

void install_report_host(ReportHost* h)
{
    installed_host() = h;
}

ReportHost* report_host()
{
    return installed_host();
}

// Example: "C:\Rel" becomes "C:/Rel/". An empty folder becomes "/", so callers test for empty
// before calling.
QString report_folder(const QString& folder)
{
    QString out = folder;
    out.replace(u'\\', u'/');
    if (!out.endsWith(u'/'))
        out += u'/';
    return out;
}

QStringList anexos_do_relatorio(const QString& report_name)
{
    // The report's name is a value of the query, bound; its underscores still match any one
    // character, as a LIKE pattern does.
    QStringList anexos;
    // Example: "rqd" looks up keys like "RQD_ANXO_%", with values sorted by text.
    for (mod_Coletor::Recordset rs = mod_Coletor::Executar_SQL(
             QStringLiteral("SELECT sett_valu AS Arquivo FROM KYX_Setting WHERE sett_pkey LIKE ? ORDER BY sett_valu"),
             nullptr, mod_Coletor::adOptionUnspecified, { report_name.toUpper() + QStringLiteral("_ANXO_%") });
         !rs.eof(); rs.move_next())
        anexos << rs.fields(0).toString();
    return anexos;
}

QVariant report_parameter_value(const QVariant& value)
{
    // Patterns are tried as full date-times first, then dates, then times, and the first valid
    // parse wins; single-digit day and month forms follow the two-digit ones.
    const QString text = value.toString().trimmed();
    for (const char* pattern :
         { "dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm" }) {
        const QDateTime dt = QDateTime::fromString(text, QLatin1String(pattern));
        if (dt.isValid())
            return dt;
    }
    for (const char* pattern : { "dd/MM/yyyy", "d/M/yyyy", "dd/MM/yy", "d/M/yy", "yyyy-MM-dd" }) {
        QDate d = QDate::fromString(text, QLatin1String(pattern));
        if (d.isValid()) {
            // Two-digit years parse into the 1900s. "05/03/24" reads as 1924, below 1930, so it
            // becomes 2024; "31/12/45" stays 1945.
            if (QLatin1String(pattern).endsWith(QLatin1String("/yy")))
                d = d.addYears(d.year() < 1930 ? 100 : 0);
            return d;
        }
    }
    for (const char* pattern : { "HH:mm:ss", "H:mm:ss", "HH:mm", "H:mm" }) {
        const QTime t = QTime::fromString(text, QLatin1String(pattern));
        if (t.isValid())
            return t;
    }
    // When nothing matches, the original value is returned, not its trimmed text.
    return value;
}

QString Cls_Crystal::report_file_name(const QString& name)
{
    const QFileInfo info(name);
    // completeBaseName drops the folder and only the last extension: "sub/RQD.rpt" becomes
    // "RQD.report", and "a.b.rpt" becomes "a.b.report".
    return info.completeBaseName() + QStringLiteral(".report");
}

QStringList Cls_Crystal::fallback_folders()
{
    // Three entries are always returned in a fixed order, each empty when its source is unset;
    // Localizar_Relatorio skips the empty ones.
    const QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Orvenar"),
                             QStringLiteral("Coletor"));
    const QString network = settings.value(QStringLiteral("relatorios/pasta_rede")).toString().trimmed();
    const QString local = settings.value(QStringLiteral("relatorios/pasta_local")).toString().trimmed();
    QString parent = mod_Coletor::Pasta_Superior(mod_Coletor::Pasta_Programa());
    QStringList out;
    out << (network.isEmpty() ? QString() : report_folder(network));
    out << (parent.isEmpty() ? QString() : report_folder(parent) + QStringLiteral("ReportsNew/"));
    out << (local.isEmpty() ? QString() : report_folder(local));
    return out;
}

void Cls_Crystal::Mail_FilePath(const QString& value)
{
    m_Mail_FilePath = report_folder(value);
}

void Cls_Crystal::Report_Directory(const QString& value)
{
    // A database without the setting hands an empty value: taken as a folder it would be the
    // root, which exists, and the search would stop there.
    m_Report_Directory = value.trimmed().isEmpty() ? QString() : report_folder(value);
}

void Cls_Crystal::AddFormula(const QString& sFormulaName, const QString& sFormulaValue)
{
    // An empty SubReport_Name marks a main-report formula.
    m_Formulas << Cls_Crystal_Formulas { {}, sFormulaName, sFormulaValue };
}

void Cls_Crystal::AddParameter(const QString& sParameterName, const QString& sParameterValue)
{
    m_Parametros << Cls_Crystal_Parametros { sParameterName, sParameterValue };
}

void Cls_Crystal::AddSubRpt_Formula(const QString& sSubRptName, const QString& sFormulaName,
                                    const QString& sFormulaValue)
{
    m_SubRpt_Formulas << Cls_Crystal_Formulas { sSubRptName, sFormulaName, sFormulaValue };
}

void Cls_Crystal::AddSortField(const QString& sFieldName, qint32 eOrder, qint16 iTimes)
{
    m_SortField << Cls_Crystal_Sort { sFieldName, eOrder, iTimes };
}

const Cls_Crystal_Formulas& Cls_Crystal::Formulas(qint16 iIndex) const
{
    // Index 1 is the first entry; 0, negatives or anything past the size raise error 9.
    if (iIndex < 1 || iIndex > m_Formulas.size())
        throw index_error();
    return m_Formulas[iIndex - 1];
}

const Cls_Crystal_Parametros& Cls_Crystal::Parametros(qint16 iIndex) const
{
    if (iIndex < 1 || iIndex > m_Parametros.size())
        throw index_error();
    return m_Parametros[iIndex - 1];
}

const Cls_Crystal_Formulas& Cls_Crystal::SubRpt_Formulas(qint16 iIndex) const
{
    if (iIndex < 1 || iIndex > m_SubRpt_Formulas.size())
        throw index_error();
    return m_SubRpt_Formulas[iIndex - 1];
}

const Cls_Crystal_Sort& Cls_Crystal::SortField(qint16 iIndex) const
{
    if (iIndex < 1 || iIndex > m_SortField.size())
        throw index_error();
    return m_SortField[iIndex - 1];
}

// The first candidate that exists as a folder wins, and sDiretorio (the member m_Report_Directory
// in ShowReport) is overwritten with it, so later runs start from there.
bool Cls_Crystal::Localizar_Relatorio(QString& sDiretorio)
{
    const QString given = sDiretorio;
    QStringList candidates { given };
    candidates << fallback_folders();
    QString found;
    for (const QString& folder : std::as_const(candidates)) {
        if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
            found = folder;
            break;
        }
    }
    if (found.isEmpty()) {
        QStringList tried;
        for (const QString& folder : std::as_const(candidates))
            if (!folder.isEmpty())
                tried << folder;
        // On failure the folder becomes the last non-empty candidate tried. With no candidates at
        // all it is left unchanged.
        if (!tried.isEmpty())
            sDiretorio = tried.last();
        // Without a folder of the caller's, the message names the ones searched.
        host().warning(QStringLiteral("Caminho do relatório não encontrado:") + QStringLiteral("\n\n")
                       + (given.isEmpty() ? tried.join(u'\n') : given) + QStringLiteral("\n\n")
                       + QStringLiteral("Contacte o Suporte Técnico."));
        return false;
    }
    sDiretorio = found;
    const QString file = report_file_name(m_Report_Filename);
    // Whatever the name names is taken as found: the engine then reads it only when it is a
    // regular file, and says so otherwise.
    if (QFileInfo::exists(QDir(found).filePath(file)))
        return true;
    host().warning(QStringLiteral("Relatório Não Encontrado! Contacte o Suporte Técnico.") + QStringLiteral("\n\n")
                   + QStringLiteral("Arquivo: ") + u'\n' + file + QStringLiteral("\n\n") + QStringLiteral("Caminho: ")
                   + u'\n' + (given.isEmpty() ? found : given));
    return false;
}

void Cls_Crystal::apply(Report& report)
{
    // Tables read through the program's own connection, which keeps the log-on: no
    // connection text with the password is built here.
    log_on_tables(report);

    // A sub-report selection is added only when one was given, and never to SUB_LOGO, SUB_LOGO_KYX
    // or names starting with SUB_IGNF.
    const bool give_subreports = !m_SubRpt_SelectionFormula.isEmpty();
    for (const platform::report_engine::Section& section : report.sections()) {
        for (const platform::report_engine::ReportObject& object : section.objects) {
            if (!object.is_subreport())
                continue;
            // Every sub-report object is opened and logged on, even when no formula or selection
            // applies to it. Formula matching by sub-report name ignores case.
            const std::shared_ptr<Report> sub = report.open_subreport(object.SubreportName);
            log_on_tables(*sub);
            for (const Cls_Crystal_Formulas& f : std::as_const(m_SubRpt_Formulas))
                if (f.SubReport_Name.compare(object.SubreportName, Qt::CaseInsensitive) == 0)
                    sub->set_formula(f.FormulaName, f.FormulaValue);
            const QString name = object.SubreportName.toUpper();
            if (give_subreports && name != QStringLiteral("SUB_LOGO") && name != QStringLiteral("SUB_LOGO_KYX")
                && !name.startsWith(QStringLiteral("SUB_IGNF")))
                sub->set_record_selection(joined_selection(sub->record_selection(), m_SubRpt_SelectionFormula));
        }
    }
    // Main formulas are set after all sub-reports; empty SQL, selection or group selection leaves
    // the report's own.
    for (const Cls_Crystal_Formulas& f : std::as_const(m_Formulas))
        report.set_formula(f.FormulaName, f.FormulaValue);
    if (!m_SQLQuery.isEmpty())
        report.set_sql_query(m_SQLQuery);
    if (!m_SelectionFormula.isEmpty())
        report.set_record_selection(joined_selection(report.record_selection(), m_SelectionFormula));
    if (!m_GroupSelectionFormula.isEmpty())
        report.set_group_selection(m_GroupSelectionFormula);
}

// Failures while locating, opening or applying are shown through error_box and give nullptr. A
// parameter missing from the report raises to the caller instead.
std::shared_ptr<Report> Cls_Crystal::ShowReport(bool bPrintDirect, bool bCancel_Print, bool bPrintDirect_Show_Setup)
{
    std::shared_ptr<Report> report;
    try {
        if (!Localizar_Relatorio(m_Report_Directory))
            return nullptr;
        report = Report::open(QDir(m_Report_Directory).filePath(report_file_name(m_Report_Filename)));
        apply(*report);
    } catch (const std::exception& e) {
        host().error_box(e);
        return nullptr;
    }

    for (const Cls_Crystal_Parametros& p : std::as_const(m_Parametros)) {
        platform::report_engine::ParameterField* field = report->parameter_field(p.ParameterName);
        if (!field)
            throw platform::Error(-1, QStringLiteral("Cls_Crystal.ShowReport()"),
                                  QStringLiteral("Parâmetro não encontrado no relatório: %1").arg(p.ParameterName));
        // Each given parameter replaces the field's current values with the single converted
        // value.
        field->current_values.clear();
        field->current_values << report_parameter_value(p.ParameterValue);
    }

    // The report's own sort fields are cleared only when the caller gave some.
    if (!m_SortField.isEmpty()) {
        while (!report->sort_fields().isEmpty())
            report->delete_first_sort_field();
        for (const Cls_Crystal_Sort& s : std::as_const(m_SortField)) {
            // Tables are searched in order, then formula fields, for the first field whose name
            // matches ignoring case and surrounding blanks; names with no match are skipped
            // silently.
            const QString wanted = s.FieldName.trimmed().toUpper();
            std::optional<platform::report_engine::SortField> match;
            for (const platform::report_engine::Table& t : report->tables()) {
                for (const QString& f : t.fields) {
                    if (f.toUpper() == wanted) {
                        match = platform::report_engine::SortField { t.name, f, s.Order };
                        break;
                    }
                }
                if (match)
                    break;
            }
            if (!match) {
                for (const platform::report_engine::FormulaField& f : report->formula_fields()) {
                    if (f.name.toUpper() == wanted) {
                        match = platform::report_engine::SortField { {}, f.name, s.Order };
                        break;
                    }
                }
            }
            if (!match)
                continue;
            // Times 2 appends the field twice, and Times 0 or less appends nothing.
            for (int i = 0; i < s.Times; ++i)
                report->sort_fields() << *match;
        }
    }

    // A cancelled print returns the prepared report unshown, even when bPrintDirect is set.
    if (bCancel_Print)
        return report;
    if (bPrintDirect) {
        // A declined printer setup returns the report without printing it.
        if (bPrintDirect_Show_Setup && !host().printer_setup(*report))
            return report;
        host().print(*report, false);
        return report;
    }

    PreviewRequest request { m_Report_Filename, m_WindowTitle,   m_WindowState,     m_EMail,    m_Subject,
                             m_Mail_FileName,   m_Mail_FilePath, m_Export_FileName, m_Cust_Pkey };
    try {
        // A preview that reports false gives nullptr, as an error does.
        if (!host().preview(report, request))
            return nullptr;
    } catch (const std::exception& e) {
        host().error_box(e);
        return nullptr;
    }
    return report;
}
