#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class F_Kullanici;
}

// The logged-in user's name and password.
class TF_Kullanici : public QDialog {
    Q_OBJECT
public:
    explicit TF_Kullanici(QWidget *parent = nullptr);
    ~TF_Kullanici() override;

    void FormCreate();
    void DBEdit2Change(const QString &text);
    void btnKaydetClick();
    void btnCikisClick();

protected:
    void done(int result) override;

private:
    std::unique_ptr<Ui::F_Kullanici> ui;
};
