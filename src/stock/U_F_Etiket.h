#pragma once

#include "platform/ui/Window.h"

#include <QList>

#include <memory>
#include <optional>

namespace Ui {
class F_Etiket;
}

// Price labels from the stock list: the rows chosen in the list or the whole list as searched,
// on the A4 label sheet or the label printer (the till's label settings choose the default), an
// in-store barcode for cards without one when asked; "Önizle" shows the labels in the preview,
// which prints them or saves a PDF.
class TF_Etiket : public ui::Window {
    Q_OBJECT
public:
    // `selected`: the STOK_IDs of the rows chosen in the list (the focused row when none is).
    TF_Etiket(QWidget *parent, const QList<int> &selected);
    ~TF_Etiket() override;

    void bOnizleClick();

private:
    std::unique_ptr<Ui::F_Etiket> ui;
    QList<int> m_selected;
};
