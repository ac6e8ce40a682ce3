#pragma once

// The scale-code and price-label part of the till's hardware settings, as a section the
// settings window places on its page: it edits the [Terazi] and [Etiket] groups of the till's
// hardware file (Terazi.h, Etiket.h) and has no window of its own.

#include <QWidget>

class QCheckBox;
class QDoubleSpinBox;
class QLineEdit;
class QSpinBox;

class TeraziEtiketAyar : public QWidget {
    Q_OBJECT
public:
    explicit TeraziEtiketAyar(QWidget *parent = nullptr);

    // Shows the settings of the file in `programDir` (defaults where it has none).
    void load(const QString &programDir);
    // Writes both groups, or neither: settings with a problem are refused (ds::Refusal, in
    // Turkish) before anything is written, and the field at fault takes the focus.
    void save(const QString &programDir);

private:
    QLineEdit *eGramajOnekleri, *eFiyatOnekleri;
    QSpinBox *sUrunHane, *sSutun, *sSatir;
    QDoubleSpinBox *dGenislik, *dYukseklik, *dSolBosluk, *dUstBosluk, *dSutunAraligi, *dSatirAraligi;
    QDoubleSpinBox *dYaziciGenislik, *dYaziciYukseklik;
    QCheckBox *cYaziciya;
};
