/*
 * Builds the touch keypad: the eleven keys of kKeys are placed in a four-by-three grid, and each
 * appends its caption to the attached box. A SİL key in the bottom-right cell empties the box.
 * Every key passes through makeTouchKey. number() parses the box's text and throws a conversion
 * error when it does not parse.
 */
#include "retail/Keypad.h"

#include "platform/dataset/DataSetError.h"
#include "platform/dataset/Format.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

namespace {

struct Key {
    const char *name;
    const char *caption;
    // Grid cell of the key, counted from the top-left from zero.
    int row, column;
};

// Laid out as a calculator's keys: 7 8 9 on top, "," 0 "SİL" at the bottom.
constexpr Key kKeys[] = {
    {"bTus7", "7", 0, 0}, {"bTus8", "8", 0, 1}, {"bTus9", "9", 0, 2},
    {"bTus4", "4", 1, 0}, {"bTus5", "5", 1, 1}, {"bTus6", "6", 1, 2},
    {"bTus1", "1", 2, 0},       {"bTus2", "2", 2, 1}, {"bTus3", "3", 2, 2},
    {"bTusVirgul", ",", 3, 0}, {"bTus0", "0", 3, 1},
};

} // namespace

Keypad::Keypad(QWidget *parent) : QWidget(parent)
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    for (const Key &k : kKeys) {
        auto *b = new QPushButton(QString::fromUtf8(k.caption), this);
        b->setObjectName(QString::fromLatin1(k.name));
        addKey(b);
        grid->addWidget(b, k.row, k.column);
    }
    auto *clear = new QPushButton(QStringLiteral("SİL"), this);
    clear->setObjectName(QStringLiteral("bTusSil"));
    makeTouchKey(clear);
    connect(clear, &QPushButton::clicked, this, [this] {
        // With no box attached, the keys do nothing.
        if (m_box)
            m_box->clear();
    });
    grid->addWidget(clear, 3, 2);
}

void Keypad::attach(QLineEdit *box)
{
    m_box = box;
}

double Keypad::number() const
{
    // With no box attached the text is empty, so number() ends in the conversion error.
    const QString text = m_box ? m_box->text() : QString();
    if (const std::optional<double> value = ds::parseTypedFloatText(text))
        return *value;
    throw ds::ConversionError(QStringLiteral("'%1' geçerli bir sayı değil").arg(text));
}

void Keypad::addKey(QAbstractButton *key)
{
    makeTouchKey(key);
    connect(key, &QAbstractButton::clicked, this, [this, key] {
        if (m_box)
            m_box->setText(m_box->text() + key->text());
    });
}

void Keypad::makeTouchKey(QAbstractButton *key)
{
    key->setFocusPolicy(Qt::NoFocus);
    key->setMinimumSize(72, 60);
    // The expanding policy lets the keys share any extra space in the grid, and the minimum size
    // keeps them from shrinking below 72 by 60.
    key->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    QFont font = key->font();
    font.setPointSize(18);
    font.setBold(true);
    key->setFont(font);
    if (auto *push = qobject_cast<QPushButton *>(key))
        push->setAutoDefault(false);
}
