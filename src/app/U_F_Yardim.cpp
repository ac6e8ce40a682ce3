/*
 * Builds the fixed-size about dialog in code: a two-column grid of bold monospaced label pairs,
 * one row per entry of a small text table, with captions right-aligned against their values.
 */
#include "app/U_F_Yardim.h"

#include <QGridLayout>
#include <QLabel>

TForm1::TForm1(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setFixedSize(588, 189);
    setStyleSheet(QStringLiteral("QLabel { font: bold 10pt \"Courier New\"; }"));
    auto *grid = new QGridLayout(this);
    const char *rows[][2] = {
        {"Uygulama Geliştirme :", "Dorvika Free geliştiricileri"},
        {"Uygulama Adı :", "Dorvika Free"},
        {"Yardım Tipi :", "Mail ile destek"},
        {"Mail Adresi :", "destek@dorvika.example"},
        {"Web Sayfası :", "www.dorvika.example"},
    };
    int r = 0;
    for (const auto &row : rows) {
        auto *left = new QLabel(QString::fromUtf8(row[0]), this);
        // Row r's pair is named Label(2r+1) and Label(2r+2), so the third row holds Label5 and
        // Label6.
        left->setObjectName(QStringLiteral("Label%1").arg(2 * r + 1));
        auto *right = new QLabel(QString::fromUtf8(row[1]), this);
        right->setObjectName(QStringLiteral("Label%1").arg(2 * r + 2));
        grid->addWidget(left, r, 0, Qt::AlignRight);
        grid->addWidget(right, r, 1);
        ++r;
    }
}
