/*
 * Draws all of the program's pictures at run time. badge() paints a rounded coloured square with a
 * centred white mark, and imageList, mark, login and busy each choose its colour, text and size.
 * imageList looks its colour and mark up in a fixed table.
 */
#include "app/Pictures.h"

#include <QAbstractButton>
#include <QPainter>
#include <QPainterPath>

namespace Pictures {

namespace {

// A round badge with a short mark in it.
QPixmap badge(int size, const QColor &color, const QString &mark)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(2, 2, size - 4, size - 4), size / 5.0, size / 5.0);
    p.fillPath(path, color);
    p.setPen(Qt::white);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    // Marks longer than two characters get a smaller font so they fit: at size 96, "STK" gets
    // int(96*0.26)=24 pixels and "DF" gets int(96*0.42)=40.
    f.setPixelSize(int(size * (mark.size() > 2 ? 0.26 : 0.42)));
    p.setFont(f);
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, mark);
    return pm;
}

} // namespace

QIcon imageList(int index)
{
    struct Entry {
        QColor color;
        const char *mark;
    };
    static const Entry entries[] = {
        {QColor(0x1f, 0x77, 0xb4), "STK"}, {QColor(0x2c, 0xa0, 0x2c), "GİR"}, {QColor(0xd6, 0x27, 0x28), "ÇIK"},
        {QColor(0xff, 0x7f, 0x0e), "PER"}, {QColor(0x94, 0x67, 0xbd), "RPR"}, {QColor(0x8c, 0x56, 0x4b), "PRM"},
        {QColor(0x7f, 0x7f, 0x7f), ""},    {QColor(0x40, 0x40, 0x40), "ÇKŞ"}, {QColor(0x17, 0xbe, 0xcf), "?"},
    };
    // qBound clamps the index into the table: -3 gives entry 0 and 20 gives the last entry, so the
    // array is never read out of range.
    const Entry &e = entries[qBound(0, index, int(std::size(entries)) - 1)];
    return QIcon(badge(96, e.color, QString::fromUtf8(e.mark)));
}

void mark(std::initializer_list<Mark> marks, int size)
{
    for (const Mark &m : marks)
        m.button->setIcon(QIcon(badge(size, m.color, QString::fromUtf8(m.text))));
}

QPixmap login()
{
    return badge(96, QColor(0x00, 0x66, 0x66), QStringLiteral("DF"));
}

QPixmap busy()
{
    return badge(24, QColor(0x80, 0x00, 0x00), QStringLiteral("…"));
}

} // namespace Pictures
