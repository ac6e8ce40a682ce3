#pragma once

#include <QWidget>

class QPushButton;

// The busy notice shown while a document is being saved. It has no behaviour of its own: a
// window sets the caption, shows it, saves, and hides it again.
class TFrmShow : public QWidget {
    Q_OBJECT
public:
    explicit TFrmShow(QWidget *parent = nullptr);
    QPushButton *bMesaj;
};

extern TFrmShow *FrmShow;

// Shows the busy notice with a text until the scope ends, drawn at once without waiting for the
// event loop. Nothing happens when the text is empty or the program has no notice.
class BusyNotice {
public:
    explicit BusyNotice(const QString &text);
    ~BusyNotice();
    BusyNotice(const BusyNotice &) = delete;
    BusyNotice &operator=(const BusyNotice &) = delete;

private:
    TFrmShow *m_shown = nullptr;
};
