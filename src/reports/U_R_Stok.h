#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class R_Stok;
}

// The stock report: filters over the stock cards, then the preview of the stock report.
class TR_Stok : public QDialog {
    Q_OBJECT
public:
    explicit TR_Stok(QWidget *parent = nullptr);
    ~TR_Stok() override;

    void FormCreate();
    void bOnizleClick();
    void bDizaynClick();
    void bCikisClick();

    // rOpsiyon: 0 "Tümü", 1 "Stokta Olan".
    int rOpsiyonItemIndex() const;
    void setROpsiyonItemIndex(int index);

    std::unique_ptr<Ui::R_Stok> ui;
};
