#pragma once

#include "platform/ui/Window.h"

#include <memory>

namespace Ui {
class F_Kullanici;
}

// The logged-in user's name and password. A change not saved is dropped when the window closes.
class TF_Kullanici : public ui::Window {
    Q_OBJECT
public:
    explicit TF_Kullanici(QWidget *parent = nullptr);
    ~TF_Kullanici() override;

    void openUsers();
    void DBEdit2Change(const QString &text);
    void btnKaydetClick();

private:
    void forgetRememberedLogin(const QString &user);

    std::unique_ptr<Ui::F_Kullanici> ui;
};
