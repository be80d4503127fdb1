/*
 * Reads a report definition from a line-oriented text file and builds a Report from it.
 * read_report_file fetches the bytes under a size limit, and Report::open decodes them as UTF-8
 * and hands them to ReportFileParser. The parser walks the lines once, in order, filling the
 * report's tables, parameters, formulas, selections, sorts, groups, sums, sections and
 * sub-reports, and it parses each formula text as it is read so that an error names its line.
 * After each block, finish adds the fields the formulas read to their tables and checks group
 * levels; the top level then checks every placed sub-report against those defined. The remaining
 * Report methods change a parsed report, parsing any new formula text before storing it.
 */
#include "platform/report_engine/Report.h"

#include "platform/Error.h"
#include "platform/db/Connection.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::report_engine {

namespace {

const QString SOURCE = QStringLiteral("report_engine.Report");

// One line split into words: "quoted texts" ("" doubles the quote) are one word, and
// everything after a lone "=" is kept whole as the line's expression.
struct Line
{
    QStringList words;
    // One entry per word, in the same order, telling whether the word was written in quotes; this
    // lets a text object tell its caption from an option word.
    QList<bool> quoted;
    QString expression;
    bool has_expression = false;
};

bool is_identifier(const QString& s)
{
    // The name must start with an ASCII letter or underscore, followed by ASCII letters, digits or
    // underscores; an empty string fails.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(s).hasMatch();
}

// Every read failure goes through here, so each message names the path and the reason.
[[noreturn]] void refuse_file(const QString& path, const QString& reason)
{
    throw platform::Error(-1, SOURCE, QStringLiteral("O relatório %1 não foi lido: %2.").arg(path, reason));
}

QString kind_of_file(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("é uma pasta");
    if (S_ISFIFO(mode))
        return QStringLiteral("é uma fila (FIFO)");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("é um dispositivo");
    if (S_ISSOCK(mode))
        return QStringLiteral("é um soquete");
    return QStringLiteral("não é um arquivo comum");
}

// The bytes of a report file. Only a regular file is read, and no more than the limit: the
// kind is taken from the file once opened (without waiting for a writer, so a FIFO does not
// hold the program), and the reading stops past the limit even when the file grows meanwhile.
QByteArray read_report_file(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    // The C open call would stop at the first null byte and open a different, shorter path, so
    // such a name is refused before the call.
    if (native.contains('\0'))
        refuse_file(path, QStringLiteral("o nome contém um caractere nulo"));
    // O_NONBLOCK makes opening a FIFO with no writer return at once, and O_NOCTTY keeps a terminal
    // device from becoming the controlling terminal.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        refuse_file(path, QString::fromLocal8Bit(std::strerror(errno)));
    QFile file;
    // Once open succeeds, the QFile owns the descriptor and closes it, including on the refusals
    // thrown below. Only on failure is it closed by hand.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        refuse_file(path, file.errorString());
    }
    struct stat info
    {
    };
    // The kind and size come from the opened descriptor, not from the path, so the file checked is
    // the one actually read.
    if (::fstat(fd, &info) != 0)
        refuse_file(path, QString::fromLocal8Bit(std::strerror(errno)));
    if (!S_ISREG(info.st_mode))
        refuse_file(path, kind_of_file(info.st_mode));
    const auto too_large = [&] {
        refuse_file(path, QStringLiteral("passa do limite de %1 MB").arg(MAX_REPORT_FILE_BYTES / (1024 * 1024)));
    };
    if (info.st_size > MAX_REPORT_FILE_BYTES)
        too_large();
    QByteArray bytes;
    bytes.reserve(qsizetype(info.st_size) + 1);
    // At most limit + 1 bytes are read in all. Each chunk asks for up to 64 KiB, but never more
    // than what would pass the limit by one byte. With exactly the limit read, the next request is
    // for one byte; if that byte arrives, the file has grown past the limit and is refused.
    while (bytes.size() <= MAX_REPORT_FILE_BYTES) {
        const QByteArray chunk = file.read(qMin<qint64>(64 * 1024, MAX_REPORT_FILE_BYTES + 1 - bytes.size()));
        if (chunk.isEmpty())
            break;
        bytes += chunk;
    }
    if (bytes.size() > MAX_REPORT_FILE_BYTES)
        too_large();
    // An empty read ends the loop both at end of file and on an error; this check tells the two
    // apart.
    if (file.error() != QFileDevice::NoError)
        refuse_file(path, file.errorString());
    return bytes;
}

} // namespace

// Parses one report text. The top block and its nested sub-report blocks share m_lines and
// m_index, so a nested parse_block continues from the line after "subreport" and gives control
// back after its "end".
class ReportFileParser
{
public:
    // Splitting is on '\n' only. A '\r' before it is removed when parse_block trims the line.
    ReportFileParser(QString name, const QString& text)
        : m_name(std::move(name))
        , m_lines(text.split(u'\n'))
    {
    }

    std::shared_ptr<Report> parse()
    {
        auto report = std::make_shared<Report>();
        report->m_file_path = m_name;
        parse_block(*report, false);
        return report;
    }

private:
    // A group level a line names (a group section's, a sum's), checked against the groups of its
    // block once they are all read.
    struct LevelUse
    {
        int level = 0;
        int line_number = 0;
        QString what; // "a soma \"Nome\"", "a seção group_header"
    };

    // Prefixes the file name and m_line_number, the 1-based line being parsed or the line an error
    // is reported for.
    [[noreturn]] void fail(const QString& what) const
    {
        throw platform::Error(-1, SOURCE, QStringLiteral("%1:%2: %3").arg(m_name).arg(m_line_number).arg(what));
    }

    // For example, field 10 5 40 6 bold = {T.a} + 1 gives the words field, 10, 5, 40, 6 and bold,
    // with the expression {T.a} + 1. The "=" starts the expression only at the start of a word and
    // when a space or the line's end follows it, so a=b stays one word.
    Line split(const QString& raw) const
    {
        Line line;
        int i = 0;
        const int n = int(raw.size());
        while (i < n) {
            if (raw[i].isSpace()) {
                ++i;
                continue;
            }
            if (raw[i] == u'=' && (i + 1 >= n || raw[i + 1].isSpace())) {
                line.expression = raw.mid(i + 1).trimmed();
                line.has_expression = true;
                break;
            }
            if (raw[i] == u'"') {
                QString word;
                int j = i + 1;
                for (;;) {
                    if (j >= n)
                        fail(QStringLiteral("texto sem aspas de fechamento"));
                    if (raw[j] == u'"') {
                        // A doubled quote inside a quoted text gives one quote, so "say ""hi"""
                        // reads as say "hi".
                        if (j + 1 < n && raw[j + 1] == u'"') {
                            word += u'"';
                            j += 2;
                            continue;
                        }
                        break;
                    }
                    word += raw[j++];
                }
                line.words << word;
                line.quoted << true;
                // The position moves past the closing quote. No space has to follow it, so "a"b
                // gives the two words a and b.
                i = j + 1;
                continue;
            }
            int j = i;
            // A brace word runs through the first closing brace, spaces included, so { T . a } is
            // one word. Inner braces do not nest; the first } ends the word.
            if (raw[i] == u'{') {
                j = int(raw.indexOf(u'}', i));
                if (j < 0)
                    fail(QStringLiteral("chave sem fechamento"));
                ++j;
            } else {
                while (j < n && !raw[j].isSpace())
                    ++j;
            }
            line.words << raw.mid(i, j - i);
            line.quoted << false;
            i = j;
        }
        return line;
    }

    double number(const QString& word) const
    {
        bool ok = false;
        const double v = word.toDouble(&ok);
        if (!ok)
            fail(QStringLiteral("número esperado em vez de \"%1\"").arg(word));
        return v;
    }

    // A number within its bounds (toDouble also reads "nan" and "inf", which no bound holds):
    // from low (or above it, when low is not a value itself) to high.
    double bounded(const QString& word, const QString& what, double low, double high, const QString& unit,
                   bool low_allowed = true) const
    {
        const double v = number(word);
        // With low_allowed false the low value itself fails. For a page width, "0" fails and "0.1"
        // passes.
        if (!std::isfinite(v) || v < low || (!low_allowed && v <= low) || v > high)
            fail(QStringLiteral("valor inválido para %1: \"%2\"; use um valor %3 %4 até %5 %6")
                     .arg(what, word, low_allowed ? QStringLiteral("de") : QStringLiteral("acima de"),
                          QString::number(low), QString::number(high), unit));
        return v;
    }

    // A length in millimetres: no paper reaches MAX_LENGTH_MM.
    double length(const QString& word, const QString& what, bool zero_allowed = true) const
    {
        return bounded(word, what, 0, MAX_LENGTH_MM, QStringLiteral("mm"), zero_allowed);
    }

    // A group level: a whole number from low; whether its group exists is seen at the block's end.
    int level(const QString& word, int low) const
    {
        // A fraction such as 1.5 fails the floor test. Sums pass 0 as the low value and group
        // sections pass 1.
        const double v = number(word);
        if (!std::isfinite(v) || v != std::floor(v) || v < low || v > MAX_GROUP_LEVEL)
            fail(QStringLiteral("nível de grupo inválido: \"%1\"; use um número inteiro de %2 até o número de "
                                "grupos")
                     .arg(word)
                     .arg(low));
        return int(v);
    }

    NodePtr formula(const QString& text) const
    {
        // Parse errors are rethrown through fail, so they carry the file name and the line of the
        // formula.
        try {
            return parse_expression(text);
        } catch (const platform::Error& e) {
            fail(e.description());
        }
    }

    // A field reference {Table.field} or {@formula} naming a sort or group field.
    SortField field_reference(const QString& word) const
    {
        static const QRegularExpression table_field(
            QStringLiteral("^\\{\\s*([A-Za-z_]\\w*)\\.([A-Za-z_]\\w*)\\s*\\}$"));
        static const QRegularExpression formula_field(QStringLiteral("^\\{\\s*@([A-Za-z_]\\w*)\\s*\\}$"));
        SortField f;
        // A table field fills both table and field. A formula reference leaves table empty and
        // puts the formula's name in field; finish relies on the empty table to skip formula
        // references.
        if (const auto m = table_field.match(word); m.hasMatch()) {
            f.table = m.captured(1);
            f.field = m.captured(2);
        } else if (const auto m2 = formula_field.match(word); m2.hasMatch()) {
            f.field = m2.captured(1);
        } else {
            fail(QStringLiteral("campo esperado ({Tabela.campo} ou {@fórmula}) em vez de \"%1\"").arg(word));
        }
        return f;
    }

    void parse_object(Report& report, Section& section, const Line& line)
    {
        const QString kind = line.words[0].toLower();
        ReportObject o;
        // parse_block sends only text, field, line, box, barcode, and subreport with at least five
        // words here, so the last kind branch below always means subreport.
        if (line.words.size() < 5)
            fail(QStringLiteral("\"%1\" pede a posição e o tamanho (x y largura altura)").arg(kind));
        const bool is_line = kind == u"line";
        const double a
            = length(line.words[1], is_line ? QStringLiteral("a posição x inicial") : QStringLiteral("a posição x"));
        const double b
            = length(line.words[2], is_line ? QStringLiteral("a posição y inicial") : QStringLiteral("a posição y"));
        const double c
            = length(line.words[3], is_line ? QStringLiteral("a posição x final") : QStringLiteral("a largura"));
        const double d
            = length(line.words[4], is_line ? QStringLiteral("a posição y final") : QStringLiteral("a altura"));
        if (kind == u"line")
            o.rect = QRectF(QPointF(a, b), QPointF(c, d));
        else
            o.rect = QRectF(a, b, c, d);
        int i = 5;
        if (kind == u"text")
            o.kind = ReportObject::Kind::Text;
        else if (kind == u"field")
            o.kind = ReportObject::Kind::Field;
        else if (kind == u"line")
            o.kind = ReportObject::Kind::Line;
        else if (kind == u"box")
            o.kind = ReportObject::Kind::Box;
        else if (kind == u"barcode")
            o.kind = ReportObject::Kind::Barcode;
        else
            o.kind = ReportObject::Kind::Subreport;
        bool has_text = false;
        while (i < line.words.size()) {
            const QString w = line.words[i].toLower();
            // Consumes the word after the option, moving i on to it; the option fails at the
            // line's end.
            const auto next = [&]() -> QString {
                if (i + 1 >= line.words.size())
                    fail(QStringLiteral("\"%1\" pede um valor").arg(w));
                return line.words[++i];
            };
            // Only the first quoted word of a text object is its caption. Later quoted words fall
            // through to the option checks below.
            if (line.quoted[i] && o.kind == ReportObject::Kind::Text && !has_text) {
                o.text = line.words[i];
                has_text = true;
            } else if (o.kind == ReportObject::Kind::Subreport && o.SubreportName.isEmpty()
                       && is_identifier(line.words[i])) {
                o.SubreportName = line.words[i];
            } else if (w == u"size") {
                o.font_size = bounded(next(), QStringLiteral("o tamanho da letra"), MIN_FONT_POINTS, MAX_FONT_POINTS,
                                      QStringLiteral("pontos"));
            } else if (w == u"bold") {
                o.bold = true;
            } else if (w == u"italic") {
                o.italic = true;
            } else if (w == u"wrap" && (o.kind == ReportObject::Kind::Text || o.kind == ReportObject::Kind::Field)) {
                o.wrap = true;
            } else if (w == u"grow"
                       && (o.kind == ReportObject::Kind::Text || o.kind == ReportObject::Kind::Field
                           || o.kind == ReportObject::Kind::Subreport)) {
                // grow implies wrap for text and field objects; a sub-report only grows.
                o.grow = true;
                o.wrap = o.kind != ReportObject::Kind::Subreport;
            } else if (w == u"link" && o.kind == ReportObject::Kind::Subreport && !o.SubreportName.isEmpty()
                       && o.link_parameter.isEmpty()) {
                o.link_parameter = next();
                if (!is_identifier(o.link_parameter))
                    fail(QStringLiteral("nome de parâmetro inválido \"%1\"").arg(o.link_parameter));
            } else if (w == u"align") {
                const QString v = next().toLower();
                if (v == u"left")
                    o.align = 0;
                else if (v == u"center")
                    o.align = 1;
                else if (v == u"right")
                    o.align = 2;
                else
                    fail(QStringLiteral("alinhamento desconhecido \"%1\"").arg(v));
            } else if (w == u"format") {
                o.format = next();
            } else if (w == u"width") {
                o.line_width = length(next(), QStringLiteral("a espessura da linha"));
            } else if (o.kind == ReportObject::Kind::Barcode && (w == u"code128" || w == u"code39" || w == u"qrcode")) {
                o.symbology = w;
            } else {
                fail(QStringLiteral("opção desconhecida \"%1\"").arg(line.words[i]));
            }
            ++i;
        }
        // Field and barcode objects require a formula, a sub-report requires one only with a link,
        // and every other object refuses one.
        if (o.kind == ReportObject::Kind::Field || o.kind == ReportObject::Kind::Barcode) {
            if (!line.has_expression || line.expression.isEmpty())
                fail(QStringLiteral("\"%1\" pede \"= fórmula\"").arg(kind));
            o.expression = line.expression;
            o.parsed = formula(o.expression);
        } else if (o.kind == ReportObject::Kind::Subreport && !o.link_parameter.isEmpty()) {
            if (!line.has_expression || line.expression.isEmpty())
                fail(QStringLiteral("\"link\" pede \"= fórmula\""));
            o.expression = line.expression;
            o.parsed = formula(o.expression);
        } else if (line.has_expression) {
            fail(QStringLiteral("\"%1\" não leva fórmula").arg(kind));
        }
        if (o.kind == ReportObject::Kind::Text && !has_text)
            fail(QStringLiteral("\"text\" pede um texto entre aspas"));
        if (o.kind == ReportObject::Kind::Subreport) {
            if (o.SubreportName.isEmpty())
                fail(QStringLiteral("\"subreport\" pede o nome do sub-relatório"));
            // Placed sub-reports are checked only after the whole file is read, so a sub-report
            // may be defined below the place that uses it.
            m_placed << Placed { o.SubreportName, o.link_parameter, m_line_number };
        }
        Q_UNUSED(report);
        section.objects << o;
    }

    void parse_block(Report& report, bool nested)
    {
        Section* section = nullptr;
        QList<LevelUse> levels;
        // An object line attaches to the section line just before it, with only other object lines
        // between them. Any other line clears section, so objects must follow their section
        // directly.
        while (m_index < m_lines.size()) {
            const QString raw = m_lines[m_index++];
            // m_index has already moved on, so it equals the 1-based number of the line just
            // taken.
            m_line_number = m_index;
            const QString trimmed = raw.trimmed();
            // Only whole lines starting with # are comments; a # later in a line is part of it.
            if (trimmed.isEmpty() || trimmed.startsWith(u'#'))
                continue;
            const Line line = split(trimmed);
            const QString key = line.words.value(0).toLower();
            const int count = int(line.words.size());
            if (key == u"text" || key == u"field" || key == u"line" || key == u"box" || key == u"barcode"
                || (key == u"subreport" && count >= 5)) {
                if (!section)
                    fail(QStringLiteral("\"%1\" fora de uma seção").arg(key));
                parse_object(report, *section, line);
                continue;
            }
            section = nullptr;
            if (key == u"end") {
                if (!nested)
                    fail(QStringLiteral("\"end\" sem \"subreport\""));
                // The nested block runs its own finish against its own tables, groups and level
                // uses.
                finish(report, levels);
                return;
            }
            if (key == u"title") {
                // The title is the rest of the line after the five-letter keyword, taken as
                // written, with its quotes and "=" kept.
                report.m_title = trimmed.mid(5).trimmed();
            } else if (key == u"page") {
                parse_page(report, line);
            } else if (key == u"table") {
                parse_table(report, line, trimmed);
            } else if (key == u"parameter") {
                if (count < 2 || count > 3 || !is_identifier(line.words[1]))
                    fail(QStringLiteral("use: parameter Nome [text|date|number]"));
                // The optional third word is stored as written; when it is absent the type is
                // "text".
                report.m_parameters << ParameterField { line.words[1],
                                                        line.words.value(2, QStringLiteral("text")),
                                                        {} };
            } else if (key == u"formula") {
                if (count != 2 || !is_identifier(line.words[1]) || !line.has_expression)
                    fail(QStringLiteral("use: formula Nome = fórmula"));
                // The formula is parsed only to check it; the text is what is stored.
                formula(line.expression);
                report.m_formulas << FormulaField { line.words[1], line.expression };
            } else if (key == u"selection" || key == u"group_selection") {
                // The selection is the raw rest of the line, not split into words, so its quotes
                // and "=" survive. A later selection line replaces an earlier one.
                const QString text = trimmed.mid(key.size()).trimmed();
                formula(text);
                (key == u"selection" ? report.m_record_selection : report.m_group_selection) = text;
            } else if (key == u"sort") {
                if (count < 2 || count > 3)
                    fail(QStringLiteral("use: sort {Tabela.campo} [ascending|descending]"));
                SortField f = field_reference(line.words[1]);
                const QString dir = line.words.value(2, QStringLiteral("ascending")).toLower();
                if (dir != u"ascending" && dir != u"descending")
                    fail(QStringLiteral("ordem desconhecida \"%1\"").arg(line.words[2]));
                f.direction = dir == u"descending" ? SORT_DESCENDING : SORT_ASCENDING;
                report.m_sort_fields << f;
            } else if (key == u"group") {
                report.m_groups << parse_group(line);
            } else if (key == u"sum") {
                // The two forms are sum Name = formula and sum Name group N = formula. Without
                // group, the level is 0.
                if (!(count == 2 || (count == 4 && line.words[2].toLower() == u"group")) || !line.has_expression
                    || !is_identifier(line.words[1]))
                    fail(QStringLiteral("use: sum Nome [group N] = fórmula"));
                SumDefinition s { line.words[1], count == 4 ? level(line.words[3], 0) : 0, line.expression,
                                  formula(line.expression) };
                report.m_sums << s;
                // Levels are checked at the block's end, since the groups they name may be
                // declared further down.
                levels << LevelUse { s.level, m_line_number, QStringLiteral("a soma \"%1\"").arg(s.name) };
            } else if (key == u"section") {
                report.m_sections << parse_section(line);
                // The pointer is used only until the next non-object line. Every such line clears
                // it before anything else is appended to m_sections, so it is never used after the
                // list could move.
                section = &report.m_sections.last();
                levels << LevelUse { section->level, m_line_number,
                                     QStringLiteral("a seção ") + line.words.value(1).toLower() };
            } else if (key == u"subreport") {
                if (nested)
                    fail(QStringLiteral("um sub-relatório não contém outro"));
                if (count != 2 || !is_identifier(line.words[1]))
                    fail(QStringLiteral("use: subreport Nome ... end"));
                auto sub = std::make_shared<Report>();
                sub->m_file_path = report.m_file_path;
                sub->m_title = line.words[1];
                // The start line is kept so that a sub-report without "end" can be reported at the
                // line where it began.
                const int start = m_line_number;
                parse_block(*sub, true);
                // m_nested_open is set only by a nested block that reached the end of the text
                // without "end".
                if (m_nested_open)
                    fail(QStringLiteral("sub-relatório da linha %1 sem \"end\"").arg(start));
                // Sub-reports are stored under their upper-cased name, so open_subreport and the
                // placement checks find them in any case.
                report.m_subreports.insert(line.words[1].toUpper(), sub);
            } else {
                fail(QStringLiteral("palavra desconhecida \"%1\"").arg(line.words.value(0)));
            }
        }
        // The nested block hit the end of the text. The flag lets the caller fail with the
        // sub-report's starting line.
        if (nested) {
            m_nested_open = true;
            return;
        }
        finish(report, levels);
        // m_line_number is moved to each placing line, so an error points where the sub-report was
        // placed.
        for (const Placed& p : std::as_const(m_placed)) {
            m_line_number = p.line_number;
            const auto sub = report.m_subreports.value(p.name.toUpper());
            if (!sub)
                fail(QStringLiteral("sub-relatório \"%1\" não definido").arg(p.name));
            if (!p.link.isEmpty() && !sub->parameter_field(p.link))
                fail(QStringLiteral("o sub-relatório \"%1\" não tem o parâmetro \"%2\"").arg(p.name, p.link));
        }
        // A file with nothing to print (an empty one, one of comments only) would export a blank
        // page and be taken for a report that ran: it is refused like a file that cannot be read.
        if (report.m_sections.isEmpty())
            throw platform::Error(-1, SOURCE,
                                  QStringLiteral("O relatório %1 não foi lido: não tem seções.").arg(m_name));
    }

    // group {Tabela.campo} [keep] [order {campo} ...]
    GroupDefinition parse_group(const Line& line) const
    {
        const QString use = QStringLiteral("use: group {Tabela.campo} [keep] [order {Tabela.campo}|{@fórmula} ...]");
        if (line.words.size() < 2 || line.has_expression)
            fail(use);
        // Word 1 is the group's formula, usually a brace field, and it is parsed here. keep and
        // order are each accepted at most once; a repeat of either fails with the usage text.
        GroupDefinition g { line.words[1], formula(line.words[1]), {}, false };
        for (int i = 2; i < line.words.size(); ++i) {
            const QString w = line.words[i].toLower();
            if (w == u"keep" && !g.keep) {
                g.keep = true;
            } else if (w == u"order" && g.order.isEmpty()) {
                // order consumes the following words that start with '{' and stops at the first
                // word that does not.
                while (i + 1 < line.words.size() && line.words[i + 1].startsWith(u'{'))
                    g.order << field_reference(line.words[++i]);
                if (g.order.isEmpty())
                    fail(QStringLiteral("\"order\" pede um ou mais campos ({Tabela.campo} ou {@fórmula})"));
            } else {
                fail(use);
            }
        }
        return g;
    }

    void parse_page(Report& report, const Line& line)
    {
        int i = 1;
        // The size starts from the current one, so a page line of only landscape or portrait turns
        // the size set by an earlier line.
        QSizeF size = report.m_page_size;
        const QString paper = line.words.value(i).toLower();
        if (paper == u"a4") {
            size = QSizeF(210, 297);
            ++i;
        } else if (paper == u"letter") {
            size = QSizeF(215.9, 279.4);
            ++i;
        } else if (paper.contains(u'x')) {
            size = QSizeF(length(paper.section(u'x', 0, 0), QStringLiteral("a largura da página"), false),
                          length(paper.section(u'x', 1, 1), QStringLiteral("a altura da página"), false));
            ++i;
        }
        for (; i < line.words.size(); ++i) {
            const QString w = line.words[i].toLower();
            // landscape makes the width the longer side, so A4 becomes 297 x 210 mm; portrait does
            // the reverse.
            if (w == u"landscape")
                size = QSizeF(qMax(size.width(), size.height()), qMin(size.width(), size.height()));
            else if (w == u"portrait")
                size = QSizeF(qMin(size.width(), size.height()), qMax(size.width(), size.height()));
            else if (w == u"margin" && i + 1 < line.words.size())
                report.m_margin = length(line.words[++i], QStringLiteral("a margem"));
            else
                fail(QStringLiteral("opção de página desconhecida \"%1\"").arg(line.words[i]));
        }
        // The margin is checked against the final size. A margin of 105 on A4 fails, since 2 x 105
        // is not below 210.
        if (2 * report.m_margin >= size.width() || 2 * report.m_margin >= size.height())
            fail(QStringLiteral("a margem de %1 mm não deixa área de impressão na página de %2 x %3 mm")
                     .arg(report.m_margin)
                     .arg(size.width())
                     .arg(size.height()));
        report.m_page_size = size;
    }

    void parse_table(Report& report, const Line& line, const QString& trimmed)
    {
        if (line.words.size() < 2 || !is_identifier(line.words[1]))
            fail(QStringLiteral("use: table Nome [fields a b c] [join {A.x} = {B.y}]"));
        Table t;
        // The table's location starts as its name.
        t.name = t.location = line.words[1];
        int i = 2;
        if (i < line.words.size() && line.words[i].toLower() == u"fields") {
            // Field names run up to the word join, or up to the line's end.
            for (++i; i < line.words.size() && line.words[i].toLower() != u"join"; ++i) {
                if (!is_identifier(line.words[i]))
                    fail(QStringLiteral("nome de campo inválido \"%1\"").arg(line.words[i]));
                t.fields << line.words[i];
            }
        }
        if (i < line.words.size() && line.words[i].toLower() == u"join") {
            // The first table has no join, and every later table must have one.
            if (report.m_tables.isEmpty())
                fail(QStringLiteral("a primeira tabela não tem junção"));
            static const QRegularExpression join_word(QStringLiteral("\\bjoin\\b"),
                                                      QRegularExpression::CaseInsensitiveOption);
            // The join is read again from the trimmed line, after the word join, because split
            // would have cut the join at its " = " into an expression.
            const auto m = join_word.match(trimmed);
            t.join = trimmed.mid(m.capturedEnd()).trimmed();
            // The parsed join is checked for its shape only and then dropped; the text is what is
            // kept.
            join_pairs(formula(t.join)); // checks its form
        } else if (i < line.words.size()) {
            fail(QStringLiteral("palavra desconhecida \"%1\"").arg(line.words[i]));
        } else if (!report.m_tables.isEmpty()) {
            fail(QStringLiteral("a tabela \"%1\" pede a junção com as anteriores (join)").arg(t.name));
        }
        // Table names must be unique, compared regardless of case.
        for (const Table& other : std::as_const(report.m_tables))
            if (other.name.compare(t.name, Qt::CaseInsensitive) == 0)
                fail(QStringLiteral("tabela \"%1\" repetida").arg(t.name));
        report.m_tables << t;
    }

    // Accepts a tree of "and" whose leaves each compare two fields with "=", such as {A.x} = {B.y}
    // and {A.z} = {B.w}; any other node fails.
    void join_pairs(const NodePtr& node) const
    {
        if (node->kind == Node::Kind::Binary && node->op == u"and") {
            join_pairs(node->left);
            join_pairs(node->right);
            return;
        }
        if (node->kind != Node::Kind::Binary || node->op != u"=" || node->left->kind != Node::Kind::Field
            || node->right->kind != Node::Kind::Field)
            fail(QStringLiteral("a junção compara campos com \"=\", unidos por \"and\""));
    }

    Section parse_section(const Line& line)
    {
        static const QMap<QString, Section::Kind> kinds {
            { QStringLiteral("report_header"), Section::Kind::ReportHeader },
            { QStringLiteral("page_header"), Section::Kind::PageHeader },
            { QStringLiteral("group_header"), Section::Kind::GroupHeader },
            { QStringLiteral("detail"), Section::Kind::Detail },
            { QStringLiteral("group_footer"), Section::Kind::GroupFooter },
            { QStringLiteral("page_footer"), Section::Kind::PageFooter },
            { QStringLiteral("report_footer"), Section::Kind::ReportFooter },
        };
        Section s;
        const QString kind = line.words.value(1).toLower();
        if (!kinds.contains(kind))
            fail(QStringLiteral("seção desconhecida \"%1\"").arg(line.words.value(1)));
        s.kind = kinds.value(kind);
        int i = 2;
        // Group sections take a level from 1, read as the word right after the kind.
        if (s.kind == Section::Kind::GroupHeader || s.kind == Section::Kind::GroupFooter)
            s.level = level(line.words.value(i++), 1);
        const bool header = s.kind == Section::Kind::GroupHeader;
        // repeat is accepted only on a group header, as the one word after the height value.
        // section group_header 1 height 8 repeat has six words with i = 3, so 3 + 3 equals 6 and
        // the last word is repeat.
        s.repeat = header && i + 3 == line.words.size() && line.words[i + 2].toLower() == u"repeat";
        if (line.words.value(i).toLower() != u"height" || i + 2 + (s.repeat ? 1 : 0) != line.words.size())
            fail(QStringLiteral("use: section %1 %2height N%3")
                     .arg(kind, s.level ? QStringLiteral("N ") : QString(),
                          header ? QStringLiteral(" [repeat]") : QString()));
        // A section height may be zero.
        s.height = length(line.words[i + 1], QStringLiteral("a altura da seção"));
        return s;
    }

    // After a block: fields the formulas read are added to their tables, and every name used
    // must exist.
    void finish(Report& report, const QList<LevelUse>& levels)
    {
        // need walks every field reference of a formula. The table must be declared in this block,
        // compared regardless of case, and any field not listed yet is appended to it.
        const auto need = [&](const Node& node) {
            visit_fields(node, [&](const QString& table, const QString& field) {
                for (Table& t : report.m_tables) {
                    if (t.name.compare(table, Qt::CaseInsensitive) == 0) {
                        if (!t.fields.contains(field, Qt::CaseInsensitive))
                            t.fields << field;
                        return;
                    }
                }
                fail(QStringLiteral("tabela \"%1\" não declarada").arg(table));
            });
        };
        // The join and formula texts are stored as text, so they are parsed again here to walk
        // their fields.
        for (const Table& t : std::as_const(report.m_tables))
            if (!t.join.isEmpty())
                need(*parse_expression(t.join));
        for (const FormulaField& f : std::as_const(report.m_formulas))
            need(*parse_expression(f.text));
        need(*parse_expression(report.m_record_selection));
        need(*parse_expression(report.m_group_selection));
        // Sort and order fields on a table are rebuilt as {Table.field} formulas so that they go
        // through the same check; formula references, which have an empty table, are skipped.
        for (const SortField& s : std::as_const(report.m_sort_fields))
            if (!s.table.isEmpty())
                need(*parse_expression(u'{' + s.table + u'.' + s.field + u'}'));
        for (const GroupDefinition& g : std::as_const(report.m_groups)) {
            need(*g.parsed);
            for (const SortField& o : g.order)
                if (!o.table.isEmpty())
                    need(*parse_expression(u'{' + o.table + u'.' + o.field + u'}'));
        }
        for (const SumDefinition& s : std::as_const(report.m_sums))
            need(*s.parsed);
        for (const LevelUse& use : levels) {
            // A level above the block's group count fails at the line that used it. With two
            // groups, sum S group 3 fails, while levels 0, 1 and 2 pass.
            if (use.level > report.m_groups.size()) {
                m_line_number = use.line_number;
                fail(QStringLiteral("%1 pede o grupo %2, que não existe (o relatório tem %3)")
                         .arg(use.what)
                         .arg(use.level)
                         .arg(report.m_groups.size()));
            }
        }
        for (const Section& s : std::as_const(report.m_sections))
            for (const ReportObject& o : s.objects)
                if (o.parsed)
                    need(*o.parsed);
    }

    QString m_name;
    QStringList m_lines;
    // The next line to read, shared by the top block and the nested ones.
    int m_index = 0;
    int m_line_number = 0;
    bool m_nested_open = false;
    struct Placed
    {
        QString name;
        QString link; // the sub-report's parameter it passes a value to, if any
        int line_number = 0;
    };
    // Every sub-report placed anywhere in the text, checked once the top block has ended.
    QList<Placed> m_placed;
};

std::shared_ptr<Report> Report::open(const QString& path)
{
    // The bytes are decoded as UTF-8. The parser gets the file name only, for its messages, and
    // the full path replaces it on the returned report.
    auto report = parse(QString::fromUtf8(read_report_file(path)), QFileInfo(path).fileName());
    report->m_file_path = path;
    return report;
}

std::shared_ptr<Report> Report::parse(const QString& text, const QString& name)
{
    return ReportFileParser(name, text).parse();
}

void Report::set_user_page_size(int height, int width)
{
    if (height <= 0 || width <= 0)
        return;
    // The sizes are pixels at 96 per inch, converted to millimetres. 1123 x 794 gives about 297.1
    // x 210.1 mm. The height comes first in the arguments. A size that is not positive is ignored.
    m_page_size = QSizeF(width * 25.4 / 96.0, height * 25.4 / 96.0);
}

void Report::log_on(Table& table, platform::db::Connection& connection)
{
    // Only the connection's address is kept, so the connection must stay alive as long as the
    // table may read through it.
    table.connection = &connection;
}

std::shared_ptr<Report> Report::open_subreport(const QString& name) const
{
    // The name is upper-cased to match the key that parse_block stored.
    const auto sub = m_subreports.value(name.toUpper());
    if (!sub)
        throw platform::Error(-1, SOURCE, QStringLiteral("Sub-relatório não encontrado: %1").arg(name));
    return sub;
}

void Report::set_formula(const QString& name, const QString& text)
{
    for (FormulaField& f : m_formulas) {
        if (f.name.compare(name, Qt::CaseInsensitive) == 0) {
            // The new text is parsed before it is stored, so a text that does not parse leaves the
            // old formula in place.
            parse_expression(text);
            f.text = text;
            return;
        }
    }
    throw platform::Error(-1, SOURCE, QStringLiteral("Fórmula não encontrada no relatório: %1").arg(name));
}

// The pointer points into m_parameters and is null when no name matches regardless of case.
ParameterField* Report::parameter_field(const QString& name)
{
    for (ParameterField& p : m_parameters)
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

void Report::set_record_selection(const QString& text)
{
    // The text is parsed first, so a selection that does not parse leaves the current one
    // unchanged.
    parse_expression(text);
    m_record_selection = text;
}

void Report::set_group_selection(const QString& text)
{
    parse_expression(text);
    m_group_selection = text;
}

void Report::delete_first_sort_field()
{
    // With no sort fields this does nothing.
    if (!m_sort_fields.isEmpty())
        m_sort_fields.removeFirst();
}

} // namespace platform::report_engine
