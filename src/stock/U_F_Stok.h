#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class F_Stok;
}

// The stock card: edits the current row of Q_Stok, hands out stock codes from the settings
// counter and starts the stock's opening balance.
class TF_Stok : public QDialog {
    Q_OBJECT
public:
    explicit TF_Stok(QWidget *parent = nullptr);
    ~TF_Stok() override;

    Ui::F_Stok *form() const { return ui.get(); }
    // The savepoint guarding a document or sale opened behind the card (empty when none).
    static const QString &savepointName();

    // Opened for editing: the focus rests on the toolbar, no field is being typed into.
    void focusToolBar();

    void bKodVerClick();
    void bKaydetClick();
    void bYeniStokClick();
    void bDevirFisiClick();
    void bVazgecClick();
    void bCikisClick();
    void bBirimListeClick();
    void bGrupListeClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int result) override;

private:
    void guardPendingWork();
    void reloadLookups();

    std::unique_ptr<Ui::F_Stok> ui;
    QList<QWidget *> m_fields;
    bool m_guarding = false;
};
