#pragma once

#include "platform/db/Connection.h"
#include "platform/ui/Window.h"

#include <memory>

namespace Ui {
class F_Giris;
}

// The login window: connects to the database named first in database.txt, then checks the user.
class TF_Giris : public ui::Window {
    Q_OBJECT
public:
    explicit TF_Giris(QWidget *parent = nullptr);
    ~TF_Giris() override;

    // Whether the user logged in (the window closed by "&Giriş" rather than "&Çıkış").
    bool loggedIn() const { return result() == QDialog::Accepted; }

    void loadDatabaseList();
    void bGirisClick();
    void bCikisClick();
    void cxDBCheckBox7Click();

protected:
    void reject() override;  // no close box: only "&Çıkış" leaves

private:
    bool connectDatabase();
    bool prepareDatabase(const db::ConnectParams &params);
    void warnAboutUnsafeSetup(const db::ConnectParams &params, const QString &tillWarning);
    void prepareLogin();

    std::unique_ptr<Ui::F_Giris> ui;
    QString m_token;         // the remembered login's token, while its box is untouched
    bool m_sifreTouched = false;
};
