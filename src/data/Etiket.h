#pragma once

// The till's price labels: the A4 label sheet it prints on (labels across and down, their size,
// the sheet's margins and the gaps between labels) and the label printer's label size. Kept in
// the [Etiket] group of the till's hardware file (KasaDonanimi.h); a missing file or key keeps
// the default: 3 × 8 labels of 70 × 37 mm on A4 with no margin, and 58 × 40 mm on the label
// printer. Measures are millimetres.

#include <QString>

struct LabelSheet {
    int across = 3, down = 8;
    double width = 70, height = 37;
    double marginLeft = 0, marginTop = 0.5;
    double gapAcross = 0, gapDown = 0;
    // An empty text when the labels fit on the A4 page; else what is wrong, in Turkish.
    QString problem() const;
};

struct LabelSettings {
    LabelSheet sheet;
    double printerWidth = 58, printerHeight = 40;
    // Whether labels go to the label printer by default (else to the A4 sheet).
    bool toPrinter = false;
    QString problem() const;
};

LabelSettings readLabelSettings(const QString &programDir);
// Throws ds::Refusal, in Turkish, for settings with a problem or a file that cannot be written.
void writeLabelSettings(const QString &programDir, const LabelSettings &settings);
