#pragma once

#include "platform/ui/Window.h"

#include <QElapsedTimer>

#include <memory>

namespace Ui {
class fStokExcelVeriAl;
}
namespace sheet {
class Workbook;
}

// The spreadsheet wizard, opened from the stock list on Q_Stok as the list left it: stock cards
// imported from a workbook (all or nothing), and the list as searched exported to a new one.
// A long run (reading the file, importing, exporting) keeps the window painting and its progress
// moving several times a second; "Durdur" stops it, leaving nothing of it behind, and the window
// does not close meanwhile.
class TfStokExcelVeriAl : public ui::Window {
    Q_OBJECT
public:
    explicit TfStokExcelVeriAl(QWidget *parent = nullptr);
    ~TfStokExcelVeriAl() override;

    void bExcelSecClick();
    void bExcelHazirlaClick();

    std::unique_ptr<Ui::fStokExcelVeriAl> ui;

protected:
    void done(int result) override;

private:
    // Reads the workbook on a thread of its own while the window waits with its event loop.
    sheet::Workbook openBook(const QString &path);
    // Starts or ends a long run: the other buttons shut, "Durdur" open.
    void setRunning(bool running);
    // For a run on the window's thread: paints when told to (its progress just changed on
    // screen); false once "Durdur" was pressed.
    bool keepGoing(bool paint);

    bool m_running = false;
    bool m_stop = false;
    QElapsedTimer m_sincePaint;
};
