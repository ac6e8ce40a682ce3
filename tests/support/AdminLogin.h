#pragma once

// Logs in as the built-in Admin through the real login window, as the program starts.

#include "ModalDriver.h"

#include "app/U_AnaMenu.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

// The main window after Admin has logged in to the database named in database.txt of the
// program folder; check loggedIn() on it. The caller makes the data module first, as main() does.
inline std::unique_ptr<TAnaMenu> logInAsAdmin()
{
    ModalDriver login([](QWidget *modal) {
        child<QLineEdit>(modal, "eKullanici")->setText("Admin");
        child<QLineEdit>(modal, "eSifre")->setText("6194");
        QTest::mouseClick(child<QPushButton>(modal, "bGiris"), Qt::LeftButton);
    });
    return std::make_unique<TAnaMenu>();
}
