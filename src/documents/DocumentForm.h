#pragma once

#include "data/U_DB.h"
#include "platform/ui/Window.h"

#include <QSize>

#include <memory>
#include <optional>

namespace Ui {
class DocumentForm;
}
namespace rpt {
class Report;
}

// The window of one stock document, entry or exit: its header, lines and totals on the data
// module's Q_Stok_Baslik, Q_Stok_Hareket and QryAltToplam. The two sides differ only in what
// a Side names; the units TF_Stok_Giris and TF_Stok_Cikis choose theirs.
//
// The window keeps no data of its own. Its work is pending in the one transaction until
// "Kaydet-[F5]" commits it; closing it (any way) without saving discards it after asking when
// the document has lines, and a new document closed without lines leaves no header behind.
class DocumentForm : public ui::Window {
    Q_OBJECT
public:
    struct Side {
        DocKind newKind;            // what "Yeni" makes
        PickerMode picker;          // the stock list's mode for "Stok Ekle-[F2]"
        const char *quantityField;  // "GIREN" or "CIKAN", the grid's "MIKTAR"
        int quantityWidth;
        bool rateCaptions;          // "KDV%" and "ISKONTO %" over the rate columns
        const char *name;           // the report and the layout file: "F_Alis", "F_Satis"
        const char *popupName;      // the grid's pop-up menu
        QSize size;
    };

    DocumentForm(const Side &side, QWidget *parent);
    ~DocumentForm() override;

    Ui::DocumentForm *form() const { return ui.get(); }
    const Side &side() const { return m_side; }
    rpt::Report *report() const;

    void bYeniClick();
    void bKaydetClick();
    void bYazdirClick();
    void bDizaynClick();
    void SilClick();
    void bStokEkleClick();
    void bSilClick();
    void bYeniStokClick();
    void bStokDuzenleClick();
    void bStokListesiClick();
    void bKdvYenileClick();
    void bYeniCariClick();
    void bCariListeClick();

    // However the window closes, the close rules run first; No to their question keeps it open.
    void done(int result) override;

protected:
    // Opens a document window modally as the lists do: with a kind, on a new document of that
    // kind made here first; without, on the current row of Q_Stok_Baslik.
    template <class W>
    static void openWindow(QWidget *parent, std::optional<DocKind> newKind, const QString &caption);

private:
    // The save step; false, after its message, when the document has no line to save.
    bool saveStep();
    // Stops with "Fiş Boş ! Hiç hareket yok" when the document has no line.
    void requireLines();
    void closeRules();

    std::unique_ptr<Ui::DocumentForm> ui;
    Side m_side;
    int m_newBaslikId = 0;  // the document made by this window or for it, until it is saved
    // A line was just picked: an Esc on the grid next was meant for the stock list it closed.
    bool m_picked = false;
};

template <class W>
void DocumentForm::openWindow(QWidget *parent, std::optional<DocKind> newKind, const QString &caption)
{
    int made = 0;
    if (newKind) {
        dataModule().documents().newDocument(*newKind);
        made = dataModule().documents().Q_Stok_Baslik()->fieldByName(QStringLiteral("BASLIK_ID"))->asInteger();
    }
    W window(parent);
    window.m_newBaslikId = made;
    window.setWindowTitle(caption);
    window.exec();
}
