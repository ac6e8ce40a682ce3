#pragma once

// What the entry and exit document lists share: the header dataset Q_Stok_Baslik under a
// statement of the list's side, new documents of the list's two kinds, opening the document
// window on the current row, refreshing, moving, the grid with its footer sums and layout file.

#include "data/U_DB.h"
#include "platform/ui/Window.h"

#include <QString>

#include <functional>
#include <vector>

class QAbstractButton;
namespace ui {
class Grid;
}

// Shows the document window of a side on Q_Stok_Baslik's current row, modally, owned by
// `owner`, with `caption`. The document windows install it; while none is installed nothing opens.
using DocumentOpener = std::function<void(QWidget *owner, TDM::DocumentSide side, const QString &caption)>;
void setDocumentOpener(DocumentOpener opener);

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
        const char *caption;  // of the document window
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
    };
    // Wires the form and opens the list (the unit's FormCreate).
    void setUp(const Form &form);

private:
    void newDocument(DocKind kind, const QString &caption);
    bool hasRow() const;

    TDM::DocumentSide m_side;
    ui::Grid *m_grid = nullptr;
};
