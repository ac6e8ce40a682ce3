/*
 * Turns a paid sale's data into the bytes of an ESC/POS information slip. A Writer collects the
 * bytes: it starts with the printer reset and the code table, encodes each line through the
 * layout's code page, cut to the column width, and ends with a feed and an optional cut.
 * receiptBytes and testSlipBytes both start with heading and differ in the body they write. Money
 * and quantities use Turkish number format.
 */
#include "data/BilgiFisi.h"

#include "platform/till/EscPos.h"

#include <QLocale>

#include <cmath>

namespace {

using till::escpos::Align;
namespace esc = till::escpos;

QString money(double v)
{
    // No "-0,00" for a rounding crumb.
    const double rounded = std::round(v * 100) / 100;
    // Rounds to cents first; -0.004 rounds to -0.0, which compares equal to 0, so "0,00" is
    // printed. Turkish format gives 1234.5 as "1.234,50".
    return QLocale(QLocale::Turkish).toString(rounded == 0 ? 0.0 : rounded, 'f', 2);
}

QString quantity(double q)
{
    // Trailing zeros and then a bare comma are removed: 2.5 prints as "2,5" and 3 as "3".
    QString text = QLocale(QLocale::Turkish).toString(q, 'f', 3);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char(',')))
        text.chop(1);
    return text;
}

QString percent(double p)
{
    return QStringLiteral("%") + quantity(p);
}

// Lines of at most `width` characters, broken between words where there is a space.
QStringList wrapped(const QString &text, int width)
{
    QStringList out;
    QString line;
    for (QString word : text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // A word wider than the line is cut into width-sized pieces, after flushing the line in
        // progress.
        while (word.size() > width) {
            if (!line.isEmpty()) {
                out << line;
                line.clear();
            }
            out << word.left(width);
            word = word.mid(width);
        }
        if (line.isEmpty())
            line = word;
        else if (line.size() + 1 + word.size() <= width)
            line += QLatin1Char(' ') + word;
        else {
            out << line;
            line = word;
        }
    }
    // An empty or blank text still yields one empty line, so a nameless item keeps its row.
    if (!line.isEmpty() || out.isEmpty())
        out << line;
    return out;
}

class Writer {
public:
    explicit Writer(const ReceiptLayout &layout) : m_layout(layout), m_page(layout.codePage)
    {
        m_out += esc::init();
        m_out += esc::codeTable(layout.codeTable);
    }

    int width() const { return m_layout.columns; }
    void command(const QByteArray &c) { m_out += c; }
    // Text past the width is cut off rather than wrapped; callers wrap beforehand where needed.
    void line(const QString &text = {}) { m_out += m_page.encode(text.left(width())) + '\n'; }
    void centred(const QString &text)
    {
        command(esc::align(Align::Center));
        for (const QString &l : wrapped(text, width()))
            line(l);
        // Left alignment is restored after each centred block, since later lines rely on it.
        command(esc::align(Align::Left));
    }
    // A label on the left and an amount on the right; a label too long gives way to the amount.
    void pair(const QString &label, const QString &value)
    {
        // For example, width 42 and "125,00" give a room of 35, so the label is padded or cut to
        // 35 characters, then a space and the value. When the value is wider than the width, room
        // clamps to 0 and line() cuts the result.
        const int room = width() - static_cast<int>(value.size()) - 1;
        line(label.left(std::max(room, 0)).leftJustified(std::max(room, 0)) + QLatin1Char(' ') + value);
    }
    void rule() { line(QString(width(), QLatin1Char('-'))); }
    QByteArray finish()
    {
        command(esc::feed(3));
        if (m_layout.cut)
            command(esc::cut());
        return m_out;
    }

private:
    ReceiptLayout m_layout;
    till::CodePage m_page;
    QByteArray m_out;
};

void heading(Writer &w, const QStringList &shopLines)
{
    // Blank shop lines are skipped rather than printed as empty centred rows.
    for (const QString &s : shopLines)
        if (!s.trimmed().isEmpty())
            w.centred(s.trimmed());
    w.command(esc::align(Align::Center));
    w.command(esc::bold(true));
    w.command(esc::doubleHeight(true));
    w.line(QStringLiteral("BİLGİ FİŞİ"));
    w.command(esc::doubleHeight(false));
    w.command(esc::bold(false));
    w.line(QStringLiteral("MALİ DEĞERİ YOKTUR"));
    w.command(esc::align(Align::Left));
}

} // namespace

QByteArray receiptBytes(const ReceiptData &r, const ReceiptLayout &layout)
{
    Writer w(layout);
    heading(w, r.shopLines);
    if (r.copy) {
        w.command(esc::bold(true));
        w.centred(QStringLiteral("*** KOPYA ***"));
        w.command(esc::bold(false));
    }
    const QLocale tr(QLocale::Turkish);
    w.pair(QStringLiteral("Tarih: ") + tr.toString(r.date, QStringLiteral("dd.MM.yyyy")),
           QStringLiteral("Saat: ") + r.time.toString(QStringLiteral("HH:mm")));
    w.pair(r.till.isEmpty() ? QString() : QStringLiteral("Kasa: ") + r.till, QStringLiteral("Fiş No: ") + r.saleNumber);
    w.rule();
    for (const ReceiptLine &l : r.lines) {
        for (const QString &part : wrapped(l.name, w.width()))
            w.line(part);
        const QString unit = l.unit.isEmpty() ? QString() : QLatin1Char(' ') + l.unit;
        w.pair(QStringLiteral("  ") + quantity(l.quantity) + unit + QStringLiteral(" x ") + money(l.price), money(l.amount));
        // Line and sale discounts are printed only when they would show as at least 0,01.
        if (std::abs(l.discount) >= 0.005)
            w.pair(QStringLiteral("  İskonto ") + percent(l.discountPercent), money(-l.discount));
    }
    w.rule();
    if (std::abs(r.discount) >= 0.005) {
        w.pair(QStringLiteral("Ara Toplam"), money(r.subtotal));
        w.pair(QStringLiteral("İskonto"), money(-r.discount));
    }
    for (const ReceiptVat &v : r.vat)
        w.pair(QStringLiteral("KDV ") + percent(v.rate), money(v.amount));
    w.command(esc::bold(true));
    w.command(esc::doubleHeight(true));
    w.pair(QStringLiteral("TOPLAM"), money(r.total));
    w.command(esc::doubleHeight(false));
    w.command(esc::bold(false));
    // When the cash handed over is known, the slip shows it with the change; otherwise it shows
    // the cash part, if there is one.
    if (r.cashGiven > 0) {
        w.pair(QStringLiteral("Nakit"), money(r.cashGiven));
        w.pair(QStringLiteral("Para Üstü"), money(r.change));
    } else if (std::abs(r.cash) >= 0.005) {
        w.pair(QStringLiteral("Nakit"), money(r.cash));
    }
    if (std::abs(r.card) >= 0.005)
        w.pair(QStringLiteral("Kart"), money(r.card));
    if (!r.footer.trimmed().isEmpty()) {
        w.rule();
        w.centred(r.footer.trimmed());
    }
    return w.finish();
}

QByteArray testSlipBytes(const QStringList &shopLines, const ReceiptLayout &layout)
{
    Writer w(layout);
    heading(w, shopLines);
    w.centred(QStringLiteral("DENEME FİŞİ"));
    w.line(QString(w.width(), QLatin1Char('=')));
    QString ruler;
    // Column digits repeat 1 to 0, so the last digit is the width modulo 10: at 42 columns the
    // ruler ends in "2".
    for (int i = 1; i <= w.width(); ++i)
        ruler += QChar(u'0' + i % 10);
    w.line(ruler);
    w.line(QStringLiteral("ÇĞİÖŞÜ çğıöşü"));
    w.pair(QStringLiteral("%1 sütun").arg(w.width()), layout.codePage);
    return w.finish();
}
