#include "platform/report_engine/Barcode.h"

#include <memory>
#include <zint.h>

namespace platform::report_engine {

std::optional<BarcodeSymbol> encode_barcode(const QString& symbology, const QString& text, QString* reason)
{
    const std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)> symbol(ZBarcode_Create(), &ZBarcode_Delete);
    if (!symbol) {
        if (reason)
            *reason = QStringLiteral("sem memória para o código de barras");
        return std::nullopt;
    }
    const bool qr = symbology == u"qrcode";
    symbol->symbology = symbology == u"code39" ? BARCODE_CODE39 : qr ? BARCODE_QRCODE : BARCODE_CODE128;
    // The text is given as UTF-8 and read as text: a character the symbology has no code for
    // is refused, never written as the bytes of its UTF-8 form.
    symbol->input_mode = UNICODE_MODE;
    symbol->show_hrt = 0;
    symbol->whitespace_width = qr ? 0 : 10;
    const QByteArray data = text.toUtf8();
    int result
        = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(data.constData()), int(data.size()));
    if (result < ZINT_ERROR)
        result = ZBarcode_Buffer_Vector(symbol.get(), 0);
    if (result >= ZINT_ERROR || !symbol->vector || symbol->vector->width <= 0 || symbol->vector->height <= 0) {
        if (reason)
            *reason = QString::fromUtf8(symbol->errtxt).trimmed();
        return std::nullopt;
    }
    BarcodeSymbol out;
    out.size = QSizeF(symbol->vector->width, symbol->vector->height);
    out.square = qr;
    for (const zint_vector_rect* r = symbol->vector->rectangles; r; r = r->next)
        out.bars << QRectF(r->x, r->y, r->width, r->height);
    return out;
}

} // namespace platform::report_engine
