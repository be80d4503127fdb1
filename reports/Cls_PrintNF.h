#pragma once

#include "reports/Cls_PrintNF_Lines.h"

#include <QString>
#include <QStringList>
#include <memory>

// A paged plain-text document for a character printer, written with the printer's ESC/P codes
// straight to a printer port. NewDoc sets the layout and gives five empty bands; the header and
// footer bands repeat on every page and the detail lines spread over as many pages as needed.
class Cls_PrintNF
{
public:
    // Printed at the top of every page but the last (Header when it has no line).
    std::shared_ptr<Cls_PrintNF_Lines> MidHeader;
    // Printed at the top of the last page.
    std::shared_ptr<Cls_PrintNF_Lines> Header;
    // The body lines, DetailRows a page.
    std::shared_ptr<Cls_PrintNF_Lines> Detail;
    // Printed at the foot of every page but the last (Footer when it has no line).
    std::shared_ptr<Cls_PrintNF_Lines> MidFooter;
    // Printed at the foot of the last page.
    std::shared_ptr<Cls_PrintNF_Lines> Footer;

    // The lines of a text split at each CR LF; the text after the last one is the last line.
    QStringList Separate_Lines(const QString& sText) const;
    qint16 Cols() const { return m_cols; }
    qint16 DetailRows() const { return m_detail_rows; }
    // Writes the document to the port: a printer shared from this computer ("\\NAME\...") is
    // "LPT1"; a configured port name goes to its device or file, and an existing character
    // device may be named by its path; any other port is refused. False when anything failed,
    // the reason logged (category coletor.impressora); what was written before stays written.
    bool EndDoc(const QString& sPort);
    // LineSpace 2 selects 1/8-inch spacing; eCPI 1 selects 10 characters an inch, 2 selects 12.
    // Refuses columns or detail lines below 1 (error -1) before any band is replaced.
    void NewDoc(qint16 iCols, qint16 iLineDetail, bool bFooterFixed = false, bool bPrintCondensed = false,
                qint32 LineSpace = 0, bool bPassadaDupla = false, qint32 eCPI = 0);
    qint16 PageCount() const;

private:
    QString Replace_Page_Number(const QString& line, int page) const;

    qint16 m_cols = 0;
    qint16 m_detail_rows = 0;
    bool m_footer_fixed = false;
    bool m_print_condensed = false;
    qint32 m_line_space = 0;
    bool m_passada_dupla = false;
    qint32 m_cpi = 0;
};
