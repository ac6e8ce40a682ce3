#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class L_Ayar;
}

// The settings window: numbering prefixes and counters, the quantity format, the default unit
// and the VAT defaults of the one settings row.
class TL_Ayar : public QDialog {
    Q_OBJECT
public:
    explicit TL_Ayar(QWidget *parent = nullptr);
    ~TL_Ayar() override;

    void FormCreate();
    void BitBtn1Click();
    void BitBtn2Click();

protected:
    void done(int result) override;

private:
    std::unique_ptr<Ui::L_Ayar> ui;
};
