#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>

namespace platform::report_engine {

// A barcode as bars: rectangles in the symbol's own units, inside a symbol of the size given.
struct BarcodeSymbol
{
    QSizeF size;
    QList<QRectF> bars;
    bool square = false; // a two-dimensional symbol keeps its proportions when scaled
};

// Encodes the text in the symbology ("code128", "code39" or "qrcode"), through libzint.
// nullopt when the symbology cannot represent the text; *reason then says why, in the
// encoder's words.
std::optional<BarcodeSymbol> encode_barcode(const QString& symbology, const QString& text, QString* reason);

} // namespace platform::report_engine
