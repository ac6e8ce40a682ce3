#pragma once

// A barcode as black bars, drawn by the Zint library in the symbology the code calls for (see
// symbologyFor). Knows nothing of shops.

#include "platform/barcode/Ean.h"

#include <QRectF>
#include <QString>

#include <vector>

namespace barcode {

struct BarcodeDrawing {
    Symbology symbology = Symbology::Code128;
    // The bars in units of the symbol's own, the quiet zones included in `size`; the human
    // readable text is left to the caller.
    QSizeF size;
    std::vector<QRectF> bars;
    // Zint's own words when it cannot draw the code (no bars then).
    QString error;
    bool ok() const { return !bars.empty(); }
};

BarcodeDrawing drawBarcode(const QString &code);

} // namespace barcode
