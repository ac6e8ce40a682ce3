#pragma once

#include <QWidget>

class QPushButton;

// The busy notice shown while a document is being saved. It has no behaviour of its own: a
// window sets the caption, shows it, saves, and hides it again.
class TFrmShow : public QWidget {
    Q_OBJECT
public:
    explicit TFrmShow(QWidget *parent = nullptr);
    QPushButton *cxButton1;
};

extern TFrmShow *FrmShow;
