#pragma once

#include "platform/ui/Window.h"

class QLabel;
class QPushButton;
class QTreeWidget;

// The backups of the database and their restore: lists them (date, size, verified), restores
// the chosen one into a new file beside the database, checks it, asks once more, then makes it
// the database the program opens (the old file kept under a dated name) and the program ends.
// On a server the database is the server owner's: the window says how to restore there.
class TF_Yedekler : public ui::Window {
    Q_OBJECT
public:
    explicit TF_Yedekler(QWidget *parent = nullptr);

    // True once the program was switched to a restored database; it must then end.
    bool switched() const { return m_switched; }

    QTreeWidget *lvYedekler;
    QLabel *lbBilgi;
    QPushButton *bGeriYukle, *bCikis;

    void fillBackupList();
    void bGeriYukleClick();

private:
    bool m_switched = false;
};
