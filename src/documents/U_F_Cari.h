#pragma once

#include "data/U_DB.h"
#include "platform/ui/Window.h"

#include <memory>

namespace Ui {
class F_Cari;
}

// The account card: edits the current row of Q_Cari. It saves on its own (TDM::CardScope): a
// card opened from a document with unsaved work stores only the account, and closing it without
// "Kaydet" drops only the account's changes.
class TF_Cari : public ui::Window {
    Q_OBJECT
public:
    explicit TF_Cari(QWidget *parent = nullptr);
    ~TF_Cari() override;

    Ui::F_Cari *form() const { return ui.get(); }

    // "Yeni Cari" of the account list and of the document windows: a new account in Q_Cari on a
    // card owned by `owner`, shown modally. The new account stays in Q_Cari when it was saved.
    static void newAccount(QWidget *owner);
    // "Düzenle" of the account list: the current account on a card owned by `owner`.
    static void editAccount(QWidget *owner);

    void bKaydetClick();

private:
    TDM::CardScope card{dataModule()};  // first made, last gone: the whole window works in it
    std::unique_ptr<Ui::F_Cari> ui;
};
