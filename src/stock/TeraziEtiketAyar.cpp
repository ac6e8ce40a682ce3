/*
 * Builds the scale-barcode and price-label settings section in code and moves its values to and
 * from the till's hardware file. The constructor lays out two group boxes of labelled rows. load
 * fills every editor from readScaleSettings and readLabelSettings. save gathers the editors into a
 * ScaleLayout and a LabelSettings, asks each one for its problem, and writes both only when
 * neither has one. Each editor gets an object name, so it can be found by name.
 */
#include "stock/TeraziEtiketAyar.h"

#include "data/Etiket.h"
#include "data/Terazi.h"
#include "platform/dataset/Refusal.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QLocale>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Integer spin box with an object name and an inclusive range, used for the digit count (1 to 10),
// sheet columns (1 to 10) and sheet rows (1 to 30).
QSpinBox *count(QWidget *parent, const char *name, int min, int max)
{
    auto *s = new QSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    s->setRange(min, max);
    return s;
}

// Length editor: 0 to 297 with one decimal and an " mm" suffix. The Turkish locale makes the
// decimal separator a comma, so a value shows as "52,5 mm".
QDoubleSpinBox *millimetres(QWidget *parent, const char *name)
{
    auto *d = new QDoubleSpinBox(parent);
    d->setObjectName(QLatin1String(name));
    d->setLocale(QLocale(QLocale::Turkish));
    d->setRange(0, 297);
    d->setDecimals(1);
    d->setSuffix(QStringLiteral(" mm"));
    return d;
}

} // namespace

TeraziEtiketAyar::TeraziEtiketAyar(QWidget *parent) : QWidget(parent)
{
    auto *scale = new QGroupBox(QStringLiteral("Terazi Barkodu"), this);
    scale->setObjectName(QStringLiteral("pTerazi"));
    auto *sf = new QFormLayout(scale);
    // The prefix fields are free text; save turns them back into lists with prefixList.
    eGramajOnekleri = new QLineEdit(scale);
    eGramajOnekleri->setObjectName(QStringLiteral("eGramajOnekleri"));
    eFiyatOnekleri = new QLineEdit(scale);
    eFiyatOnekleri->setObjectName(QStringLiteral("eFiyatOnekleri"));
    sUrunHane = count(scale, "sUrunHane", 1, 10);
    sf->addRow(QStringLiteral("Ağırlıklı barkod önekleri"), eGramajOnekleri);
    sf->addRow(QStringLiteral("Fiyatlı barkod önekleri"), eFiyatOnekleri);
    sf->addRow(QStringLiteral("Ürün numarası hane sayısı"), sUrunHane);

    auto *labels = new QGroupBox(QStringLiteral("Fiyat Etiketi"), this);
    labels->setObjectName(QStringLiteral("pEtiket"));
    auto *lf = new QFormLayout(labels);
    sSutun = count(labels, "sSutun", 1, 10);
    sSatir = count(labels, "sSatir", 1, 30);
    dGenislik = millimetres(labels, "dGenislik");
    dYukseklik = millimetres(labels, "dYukseklik");
    dSolBosluk = millimetres(labels, "dSolBosluk");
    dUstBosluk = millimetres(labels, "dUstBosluk");
    dSutunAraligi = millimetres(labels, "dSutunAraligi");
    dSatirAraligi = millimetres(labels, "dSatirAraligi");
    dYaziciGenislik = millimetres(labels, "dYaziciGenislik");
    dYaziciYukseklik = millimetres(labels, "dYaziciYukseklik");
    cYaziciya = new QCheckBox(QStringLiteral("Etiketler önce etiket yazıcısına"), labels);
    cYaziciya->setObjectName(QStringLiteral("cYaziciya"));
    lf->addRow(QStringLiteral("A4 sayfada sütun"), sSutun);
    lf->addRow(QStringLiteral("A4 sayfada satır"), sSatir);
    lf->addRow(QStringLiteral("Etiket genişliği"), dGenislik);
    lf->addRow(QStringLiteral("Etiket yüksekliği"), dYukseklik);
    lf->addRow(QStringLiteral("Sol boşluk"), dSolBosluk);
    lf->addRow(QStringLiteral("Üst boşluk"), dUstBosluk);
    lf->addRow(QStringLiteral("Sütun aralığı"), dSutunAraligi);
    lf->addRow(QStringLiteral("Satır aralığı"), dSatirAraligi);
    lf->addRow(QStringLiteral("Etiket yazıcısı genişlik"), dYaziciGenislik);
    lf->addRow(QStringLiteral("Etiket yazıcısı yükseklik"), dYaziciYukseklik);
    lf->addRow(cYaziciya);

    // With zero margins the two group boxes sit flush in whatever layout holds this section.
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(scale);
    v->addWidget(labels);
}

void TeraziEtiketAyar::load(const QString &programDir)
{
    const barcode::ScaleLayout scale = readScaleSettings(programDir);
    // Prefixes are shown joined with ", ", so that prefixList in save reads the same text back as
    // a list.
    eGramajOnekleri->setText(scale.weightPrefixes.join(QStringLiteral(", ")));
    eFiyatOnekleri->setText(scale.pricePrefixes.join(QStringLiteral(", ")));
    sUrunHane->setValue(scale.articleDigits);
    const LabelSettings l = readLabelSettings(programDir);
    sSutun->setValue(l.sheet.across);
    sSatir->setValue(l.sheet.down);
    dGenislik->setValue(l.sheet.width);
    dYukseklik->setValue(l.sheet.height);
    dSolBosluk->setValue(l.sheet.marginLeft);
    dUstBosluk->setValue(l.sheet.marginTop);
    dSutunAraligi->setValue(l.sheet.gapAcross);
    dSatirAraligi->setValue(l.sheet.gapDown);
    dYaziciGenislik->setValue(l.printerWidth);
    dYaziciYukseklik->setValue(l.printerHeight);
    cYaziciya->setChecked(l.toPrinter);
}

void TeraziEtiketAyar::save(const QString &programDir)
{
    // Every field this section shows is set from its editor, so what gets written is what is on
    // screen.
    barcode::ScaleLayout scale;
    scale.weightPrefixes = prefixList(eGramajOnekleri->text());
    scale.pricePrefixes = prefixList(eFiyatOnekleri->text());
    scale.articleDigits = sUrunHane->value();
    LabelSettings l;
    l.sheet.across = sSutun->value();
    l.sheet.down = sSatir->value();
    l.sheet.width = dGenislik->value();
    l.sheet.height = dYukseklik->value();
    l.sheet.marginLeft = dSolBosluk->value();
    l.sheet.marginTop = dUstBosluk->value();
    l.sheet.gapAcross = dSutunAraligi->value();
    l.sheet.gapDown = dSatirAraligi->value();
    l.printerWidth = dYaziciGenislik->value();
    l.printerHeight = dYaziciYukseklik->value();
    l.toPrinter = cYaziciya->isChecked();
    // Both checks run before either write, so a refusal leaves the file untouched. The scale check
    // comes first, and its focus goes to the weight-prefix field whichever scale field is at
    // fault; a label problem focuses the width field.
    if (const QString p = scale.problem(); !p.isEmpty()) {
        eGramajOnekleri->setFocus();
        throw ds::Refusal(p);
    }
    if (const QString p = l.problem(); !p.isEmpty()) {
        dGenislik->setFocus();
        throw ds::Refusal(p);
    }
    // This point is reached only after both problem checks came back empty.
    writeScaleSettings(programDir, scale);
    writeLabelSettings(programDir, l);
}
