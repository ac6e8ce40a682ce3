#pragma once

// What the entry and exit document lists share: the header dataset Q_Stok_Baslik under a
// statement of the list's side, the document window on a new document of the list's two kinds
// or on the current row, refreshing, moving, the grid with its footer sums and layout file.

#include "data/U_DB.h"
#include "platform/ui/Window.h"

#include <QString>

#include <optional>
#include <vector>

class QAbstractButton;
namespace ui {
class Grid;
}

class TL_Stok_Fis : public ui::Window {
    Q_OBJECT
public:
    ~TL_Stok_Fis() override;

    void bDuzenleClick();
    void bYenileClick();
    void bFirstClick();
    void bLastClick();

protected:
    explicit TL_Stok_Fis(TDM::DocumentSide side, QWidget *parent);

    struct NewDocument {
        QAbstractButton *button;
        DocKind kind;
    };
    struct Column {
        const char *field;
        int width;  // 0: the grid's default
    };
    struct Form {
        ui::Grid *grid;
        std::vector<Column> columns;
        std::vector<NewDocument> newDocuments;
        QAbstractButton *bDuzenle, *bYenile, *bFirst, *bLast, *bExit;
        const char *layoutFile;  // under the program's folder
        // The side's document window, shown modally: with a kind on a new document of it made
        // first, without one on the current row.
        void (*openDocument)(QWidget *parent, std::optional<DocKind> newKind);
    };
    // Wires the form and opens the list.
    void setUp(const Form &form);

private:
    bool hasRow() const;

    TDM::DocumentSide m_side;
    void (*m_openDocument)(QWidget *, std::optional<DocKind>) = nullptr;
};
