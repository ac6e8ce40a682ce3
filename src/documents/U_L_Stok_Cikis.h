#pragma once

#include "documents/U_L_Stok_Fis.h"

#include <memory>

namespace Ui {
class L_Stok_Cikis;
}

// The exit document list: sales and purchase returns in the database's order, cancelled ones
// struck through. Its "Yenile" commits first; the header dataset stays open after it closes.
class TL_Stok_Cikis : public TL_Stok_Fis {
    Q_OBJECT
public:
    explicit TL_Stok_Cikis(QWidget *parent = nullptr);
    ~TL_Stok_Cikis() override;

    Ui::L_Stok_Cikis *form() const { return ui.get(); }

private:
    std::unique_ptr<Ui::L_Stok_Cikis> ui;
};
