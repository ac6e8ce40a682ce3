#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class R_SatisAnaliz;
}

// The sales analysis: valid sale lines of a period, filtered by stock, in the sales analysis report.
class TR_SatisAnaliz : public QDialog {
    Q_OBJECT
public:
    explicit TR_SatisAnaliz(QWidget *parent = nullptr);
    ~TR_SatisAnaliz() override;

    void FormCreate();
    void bOnizleClick();
    void bDizaynClick();
    void bCikisClick();

    std::unique_ptr<Ui::R_SatisAnaliz> ui;

private:
    void baseStatement();
    void loadTemplate();
};
