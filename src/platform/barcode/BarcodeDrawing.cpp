#include "platform/barcode/BarcodeDrawing.h"

#include <zint.h>

#include <memory>

namespace barcode {

BarcodeDrawing drawBarcode(const QString &code)
{
    BarcodeDrawing d;
    d.symbology = symbologyFor(code);
    std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)> symbol(ZBarcode_Create(), &ZBarcode_Delete);
    if (!symbol) {
        d.error = QStringLiteral("out of memory");
        return d;
    }
    QByteArray data = code.toUtf8();
    switch (d.symbology) {
    case Symbology::Ean13:
    case Symbology::Ean8:
        // Zint adds the check digit itself: it gets the code without it.
        symbol->symbology = BARCODE_EANX;
        data.chop(1);
        break;
    case Symbology::Code128:
        symbol->symbology = BARCODE_CODE128;
        symbol->input_mode = UNICODE_MODE;
        break;
    }
    symbol->show_hrt = 0;
    // The quiet zones a reader needs on each side belong to the symbol's size.
    symbol->output_options |= BARCODE_QUIET_ZONES;
    const int rc = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char *>(data.constData()), int(data.size()));
    if (rc >= ZINT_ERROR || ZBarcode_Buffer_Vector(symbol.get(), 0) >= ZINT_ERROR || !symbol->vector) {
        d.error = QString::fromUtf8(symbol->errtxt);
        return d;
    }
    d.size = QSizeF(symbol->vector->width, symbol->vector->height);
    for (const zint_vector_rect *r = symbol->vector->rectangles; r; r = r->next)
        if (r->colour == -1 || r->colour == 7)
            d.bars.emplace_back(r->x, r->y, r->width, r->height);
    return d;
}

} // namespace barcode
