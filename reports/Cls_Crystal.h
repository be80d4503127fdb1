#pragma once

#include "reports/Cls_Crystal_Formulas.h"
#include "reports/Cls_Crystal_Parametros.h"
#include "reports/Cls_Crystal_Sort.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

namespace platform::report_engine {
class Report;
}

// The one way the system prints a report file: the caller fills in the folder and file,
// formulas, parameters, selections and sort fields, and ShowReport finds the file, fills it
// from the shared connection and prints it or shows it in the preview window (through the
// installed ReportHost).
//
// Report files keep the base name the callers give with our own extension: "RQD.rpt" is read
// from "RQD.report".
class Cls_Crystal
{
public:
    using Report = platform::report_engine::Report;

    void Cust_Pkey(const QString& value) { m_Cust_Pkey = value; }
    void EMail(const QString& value) { m_EMail = value; }
    void Export_FileName(const QString& value) { m_Export_FileName = value; }
    void GroupSelectionFormula(const QString& value) { m_GroupSelectionFormula = value; }
    void Subject(const QString& value) { m_Subject = value; }
    // "\" reads as "/", and a "/" is appended when the value does not end with one.
    void Mail_FilePath(const QString& value);
    const QString& Mail_FilePath() const { return m_Mail_FilePath; }
    void Mail_FileName(const QString& value) { m_Mail_FileName = value; }

    void AddFormula(const QString& sFormulaName, const QString& sFormulaValue);
    void AddParameter(const QString& sParameterName, const QString& sParameterValue);
    void AddSubRpt_Formula(const QString& sSubRptName, const QString& sFormulaName, const QString& sFormulaValue);
    void AddSortField(const QString& sFieldName, qint32 eOrder, qint16 iTimes);

    // 1-based; an index outside the list raises.
    const Cls_Crystal_Formulas& Formulas(qint16 iIndex) const;
    const Cls_Crystal_Parametros& Parametros(qint16 iIndex) const;
    const Cls_Crystal_Formulas& SubRpt_Formulas(qint16 iIndex) const;
    const Cls_Crystal_Sort& SortField(qint16 iIndex) const;

    void SelectionFormula(const QString& value) { m_SelectionFormula = value; }
    const QString& SelectionFormula() const { return m_SelectionFormula; }

    // "\" reads as "/", and a "/" is appended; an empty value (or blanks) leaves the folder
    // unset, and the search starts at the fallback folders. After a run: the folder where the
    // search stopped.
    void Report_Directory(const QString& value);
    const QString& Report_Directory() const { return m_Report_Directory; }

    std::shared_ptr<Report> ShowReport(bool bPrintDirect, bool bCancel_Print, bool bPrintDirect_Show_Setup);

    void Report_Filename(const QString& value) { m_Report_Filename = value; }
    void SQLQuery(const QString& value) { m_SQLQuery = value; }
    const QString& SQLQuery() const { return m_SQLQuery; }
    void SubRpt_SelectionFormula(const QString& value) { m_SubRpt_SelectionFormula = value; }
    void WindowState(qint32 value) { m_WindowState = value; }
    void WindowTitle(const QString& value) { m_WindowTitle = value; }

    // The file the search looks for: the given name with our extension.
    static QString report_file_name(const QString& name);
    // The folders searched after the given one: the configured network folder, ReportsNew
    // beside the program folder, the configured local folder (empty entries are skipped).
    static QStringList fallback_folders();

private:
    bool Localizar_Relatorio(QString& sDiretorio);
    void apply(Report& report);

    QString m_Cust_Pkey, m_EMail, m_Export_FileName, m_GroupSelectionFormula, m_Subject, m_Mail_FilePath,
        m_Mail_FileName, m_SelectionFormula, m_Report_Directory, m_Report_Filename, m_SQLQuery,
        m_SubRpt_SelectionFormula, m_WindowTitle;
    qint32 m_WindowState = 0;
    QList<Cls_Crystal_Formulas> m_Formulas;
    QList<Cls_Crystal_Formulas> m_SubRpt_Formulas;
    QList<Cls_Crystal_Parametros> m_Parametros;
    QList<Cls_Crystal_Sort> m_SortField;
};

// The folder as the search uses it: "\" as "/", ending in "/".
QString report_folder(const QString& folder);

// The extra files mailed with a report: the values of the settings "<REPORT>_ANXO_...", in
// their order.
QStringList anexos_do_relatorio(const QString& report_name);

// A parameter's text as the report receives it: a date (or a time) when it reads as one,
// else the text itself.
QVariant report_parameter_value(const QVariant& value);
