/*
 * Prints a text document to a character printer port, page by page. NewDoc sets the page shape and
 * creates five empty line bands for the caller to fill. EndDoc writes each page as a header band,
 * m_detail_rows detail slots and a footer band, with printer control codes in front of the first
 * header line. Pages before the page numbered PageCount use MidHeader and MidFooter when those
 * have lines. The final footer is always Footer, and "@PG1" in band lines becomes page/total.
 */
#include "reports/Cls_PrintNF.h"

#include "core/mod_Coletor.h"
#include "platform/Error.h"
#include "platform/os/printer_port.h"

#include <QLoggingCategory>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr char kEsc = 27;

Q_LOGGING_CATEGORY(lcImpressora, "coletor.impressora")

const Cls_PrintNF_Lines& band(const std::shared_ptr<Cls_PrintNF_Lines>& lines)
{
    if (!lines)
        throw platform::Error(91, u"Cls_PrintNF.EndDoc()"_s,
                              u"A variável do objeto ou a variável do bloco With não foi definida"_s);
    return *lines;
}

} // namespace

QStringList Cls_PrintNF::Separate_Lines(const QString& sText) const
{
    // Only CRLF splits, and empty parts stay: "a\r\n\r\nb" gives "a", "" and "b", while a lone
    // "\n" stays inside its line.
    return sText.split(u"\r\n"_s, Qt::KeepEmptyParts);
}

void Cls_PrintNF::NewDoc(qint16 iCols, qint16 iLineDetail, bool bFooterFixed, bool bPrintCondensed, qint32 LineSpace,
                         bool bPassadaDupla, qint32 eCPI)
{
    // A negative count would never end a page.
    if (iCols < 1)
        throw platform::Error(-1, QString(), u"O número de colunas não foi definido corretamente"_s);
    if (iLineDetail < 1)
        throw platform::Error(-1, QString(), u"O número máximo de itens não foi especificado corretamente"_s);
    m_cols = iCols;
    m_detail_rows = iLineDetail;
    m_footer_fixed = bFooterFixed;
    m_print_condensed = bPrintCondensed;
    m_line_space = LineSpace;
    m_passada_dupla = bPassadaDupla;
    m_cpi = eCPI;
    // Each NewDoc replaces all five bands with fresh empty ones, so lines added before it are
    // discarded.
    for (auto* lines : { &MidHeader, &Header, &Detail, &MidFooter, &Footer }) {
        *lines = std::make_shared<Cls_PrintNF_Lines>();
        (*lines)->Cols(iCols);
    }
}

qint16 Cls_PrintNF::PageCount() const
{
    const int details = Detail ? Detail->LineCount() : 0;
    if (details == 0 || m_detail_rows <= 0)
        return 0;
    // Ceiling division: 25 detail lines at 10 rows per page give (25 + 9) / 10 = 3 pages. No
    // detail lines give 0.
    return qint16((details + m_detail_rows - 1) / m_detail_rows);
}

QString Cls_PrintNF::Replace_Page_Number(const QString& line, int page) const
{
    QString result = line;
    // For example, "@PG1" becomes "2/3". Only a replacement longer than the four-character marker
    // grows the line ("12/15"), and then its last characters are cut so the line keeps its length.
    result.replace(u"@PG1"_s, QString::number(page) + u'/' + QString::number(PageCount()));
    if (result.size() > line.size())
        result.truncate(line.size());
    return result;
}

bool Cls_PrintNF::EndDoc(const QString& sPort)
{
    // A printer shared from this very computer: "\\NAME\printer", the name whole. Another
    // computer's name that merely contains this one's is not this computer.
    QString port = sPort;
    // With this computer named "CAIXA1", "\\caixa1\epson" goes to LPT1. "\\CAIXA10\epson" does
    // not, since the name must be followed by a backslash.
    if (!mod_Coletor::gsComp_Name.isEmpty()
        && sPort.startsWith(u"\\\\"_s + mod_Coletor::gsComp_Name + u'\\', Qt::CaseInsensitive))
        port = u"LPT1"_s;
    const platform::os::PrinterConfiguration configuration = platform::os::printer_configuration();
    QString reason;
    std::unique_ptr<platform::os::PrinterPort> output = platform::os::open_printer_port(port, configuration, &reason);
    // A port that cannot be opened is logged with its reason and gives false, with nothing raised.
    if (!output) {
        qCWarning(lcImpressora).noquote() << reason;
        return false;
    }
    try {
        auto write_line = [&](const QString& text) {
            // Each line gets CRLF and is encoded in the configured single-byte code page; a failed
            // write raises, and the handlers below close the port and return false.
            if (!output->write(platform::os::encode_single_byte(text + u"\r\n"_s, configuration.code_page)))
                throw platform::Error(-1, u"Cls_PrintNF.EndDoc()"_s,
                                      u"Falha ao gravar na porta da impressora: "_s + output->error());
        };
        // The prefix is built from the NewDoc flags; an eCPI other than 1 or 2 adds nothing.
        QString prefix;
        if (m_print_condensed)
            prefix += QChar(15);
        if (m_line_space == 2)
            prefix += QChar(kEsc) + u"0"_s;
        if (m_passada_dupla)
            prefix += QChar(kEsc) + u"G"_s;
        if (m_cpi == 1)
            prefix += QChar(kEsc) + u"P"_s;
        else if (m_cpi == 2)
            prefix += QChar(kEsc) + u"M"_s;
        // The prefix goes out once per document, on the first header-band line actually written.
        // If no header band has lines, it is never sent.
        bool prefix_sent = false;
        auto write_band = [&](const Cls_PrintNF_Lines& lines, int page, bool header) {
            for (qint16 i = 1; i <= lines.LineCount(); ++i) {
                QString text = Replace_Page_Number(lines.GetLine(i), page);
                if (header && !prefix_sent) {
                    text.prepend(prefix);
                    prefix_sent = true;
                }
                write_line(text);
            }
        };

        const Cls_PrintNF_Lines& detail = band(Detail);
        const Cls_PrintNF_Lines& header = band(Header);
        const Cls_PrintNF_Lines& mid_header = band(MidHeader);
        const Cls_PrintNF_Lines& footer = band(Footer);
        const Cls_PrintNF_Lines& mid_footer = band(MidFooter);
        const int pages = PageCount();
        const int details = detail.LineCount();
        int next = 1;
        int page = 1;
        for (;; ++page) {
            const bool last = page == pages;
            write_band(last || mid_header.LineCount() == 0 ? header : mid_header, page, true);
            // Blank rows of m_cols spaces keep a fixed footer at the same place on a short last
            // page. Detail lines get no page-number replacement.
            for (int r = 0; r < m_detail_rows; ++r) {
                if (next <= details)
                    write_line(detail.GetLine(qint16(next++)));
                else if (m_footer_fixed)
                    write_line(QString(m_cols, u' '));
            }
            // The loop breaks once the details run out, so Footer is written once, after the loop,
            // carrying the last page's number.
            if (next > details)
                break;
            write_band(mid_footer.LineCount() == 0 ? footer : mid_footer, page, false);
        }
        write_band(footer, page, false);
        output->close();
        return true;
    } catch (const platform::Error& e) {
        qCWarning(lcImpressora).noquote() << e.description();
        output->close();
        return false;
    } catch (const std::exception&) {
        output->close();
        return false;
    }
}
