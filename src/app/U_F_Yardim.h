#pragma once

#include <QDialog>

// The about window: who made the program and where to ask for help.
class TForm1 : public QDialog {
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);
};
