#pragma once

#include <QWidget>

class QPushButton;

// The busy notice shown while a document is being saved. main() owns it and gives the data
// module showBusy() as its busy notice (data/BusyNotice.h).
class TFrmShow : public QWidget {
    Q_OBJECT
public:
    explicit TFrmShow(QWidget *parent = nullptr);
    QPushButton *bMesaj;

    // Shows the notice with the text, drawn at once without waiting for the event loop; an
    // empty text hides it.
    void showBusy(const QString &text);
};
