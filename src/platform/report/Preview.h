#pragma once

// The preview window over a report's prepared pages: print, page setup, PDF export, zoom, pages
// and finding text.

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QScrollArea;
class QSpinBox;
class QComboBox;
class QTimer;

namespace rpt {

class Report;

// Lays out the report's first pages only: the preview lays out the rest while it is shown.
void prepareForPreview(Report &report);
// The preview of the report's prepared pages, modal. Pages still to come are laid out on the
// event loop a slice at a time, and at once where they are asked for (a page, the last page,
// finding, printing, PDF).
void showPreview(Report &report, QWidget *parent = nullptr);

class PreviewDialog : public QDialog {
    Q_OBJECT
public:
    explicit PreviewDialog(Report &report, QWidget *parent = nullptr);

    const Report &report() const { return m_report; }
    int currentPage() const { return m_page; }  // 0-based
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    void showPage(int index);
    // Finds the text on this page after the last hit, then on the following pages; false when
    // there is none.
    bool findNext(const QString &text);
    void exportPdf(const QString &path);
    void print();
    void pageSetup();

private:
    void render();
    void updatePageCount();
    void prepareSlice();
    // Lays out pages until `pages` are ready (all, when negative).
    void prepareUpTo(int pages);
    // Runs work that lays out pages, under the wait cursor; a layout that fails closes the preview.
    void layingOut(const std::function<void()> &work);
    void failed();
    QTimer *m_more;
    Report &m_report;
    int m_page = 0;
    double m_zoom = 1.0;
    int m_lastHit = -1;
    QLabel *m_view;
    QScrollArea *m_scroll;
    QSpinBox *m_pageBox;
    QLabel *m_pageCount;
    QComboBox *m_zoomBox;
    QLineEdit *m_find;
};

} // namespace rpt
