#pragma once

// The reporting engine: a template, the datasets it runs over, and the pages it prepares.
//
// Text objects hold literal text with expressions in square brackets:
//   [Dataset."FIELD"]          the field of the dataset's current row (in a master data band:
//                              of the row being printed)
//   [SUM(<Dataset."FIELD">)]   the sum of the field over every row of the dataset
//   [Date] [Time]              when the report was prepared ("13.12.2026", "14:05:00")
//   [Page#]                    the page number
//   [Line#]                    the running number of the master data row (in other bands: of
//                              the last row printed)
// Anything else in brackets prints as it stands. The object's format applies to the numbers:
// "%W.Df" D decimals with the decimal comma, no grouping; "%W.Dn" the same with thousands
// grouped by '.'. Dates print as "13.12.2026"; other values as their field shows them.

#include "platform/report/Template.h"

#include <QDateTime>
#include <QFont>
#include <QHash>
#include <QLineF>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QStringList>

#include <memory>

#include "platform/dataset/DataSet.h"

class QPainter;

namespace rpt {

class Preparer;

// A dataset as reports see it: under a name of its own, possibly with only some of its fields.
// The report reads it without moving its current row and leaves it open.
class ReportDataSet : public QObject {
    Q_OBJECT
public:
    explicit ReportDataSet(const QString &userName, ds::DataSet *dataSet = nullptr, QObject *parent = nullptr);

    const QString &userName() const { return m_userName; }
    ds::DataSet *dataSet() const { return m_dataSet; }
    void setDataSet(ds::DataSet *dataSet) { m_dataSet = dataSet; }
    // Only these fields are seen (all when empty); or all but the excluded ones.
    void setFields(const QStringList &names) { m_fields = names; }
    void setExcludedFields(const QStringList &names) { m_excluded = names; }
    // For a dataset opened for the report alone: the report lets go of the rows of every page it
    // has laid out (ds::DataSet::forgetRowsBefore), so that a long report holds its pages but
    // not all its rows at once, and opens the dataset again when it lays the pages out anew.
    void setReadOnce(bool on) { m_readOnce = on; }
    bool readOnce() const { return m_readOnce; }
    // The field the report may read, or nullptr.
    ds::Field *field(const QString &name) const;

private:
    QString m_userName;
    QPointer<ds::DataSet> m_dataSet;
    QStringList m_fields;
    QStringList m_excluded;
    bool m_readOnce = false;
};

// A long report holds hundreds of thousands of texts: the texts of one template object share
// its style rather than each holding a copy.
struct PlacedText {
    QRectF rect;  // mm from the page's top left corner
    QString text;
    std::shared_ptr<const TextStyle> style;  // none: the default style
    double lineWidth = 0.2;
    HAlign align = HAlign::Left;
    bool alignBottom = false;
    Frame frame = Frame::None;

    const TextStyle &font() const;
};

struct PlacedLine {
    QLineF line;  // mm
    double width = 0.2;
};

struct PreparedPage {
    double width = 210, height = 297;
    std::vector<PlacedText> texts;
    std::vector<PlacedLine> lines;
    std::vector<QRectF> bars;  // filled black, mm: the bars of barcodes
    // The texts that read exactly so, in page order.
    std::vector<const PlacedText *> find(const QString &text) const;
    // The texts that contain the text, ignoring case.
    std::vector<const PlacedText *> search(const QString &text) const;
};

// The font a template's font is drawn in, `pixelSize` pixels high. Templates name Windows faces
// (Arial, Tahoma...) that a Linux desktop lacks; each is asked for first, then its metric-compatible
// twin (Arial: Liberation Sans, Tahoma: DejaVu Sans Condensed...), so that texts keep the widths
// their boxes were drawn for instead of falling back to whatever face the system picks.
QFont templateFont(const TextStyle &style, int pixelSize);
// The inner width of a text box: its width less the padding on both sides (mm).
double textWidthInBox(const PlacedText &text);

// Draws a prepared page with `dotsPerMm` device dots to the millimetre.
void paintPage(QPainter &painter, const PreparedPage &page, double dotsPerMm);

class Report : public QObject {
    Q_OBJECT
public:
    explicit Report(QObject *parent = nullptr);
    ~Report() override;

    // --- the template
    // The template open to change: that ends a layout going on (prepareFirst), which runs over it.
    ReportTemplate &reportTemplate();
    const ReportTemplate &reportTemplate() const { return m_template; }
    void setTemplate(const ReportTemplate &t);
    const QString &fileName() const { return m_fileName; }
    void setFileName(const QString &path) { m_fileName = path; }
    // Empties the report and forgets its file name.
    void clear();
    // Empties the report, then reads the file and remembers its path. A missing file leaves the
    // report empty and is no error; a file that is not a template throws ReportError. Returns
    // whether a template was read.
    bool loadFromFile(const QString &path);
    void loadFromXml(const QByteArray &xml, const QString &sourceName);
    // Writes the template; throws ReportError when the file cannot be written.
    void saveToFile(const QString &path) const;

    // --- data
    // The dataset the template names `name`; the report does not own it.
    void setDataSet(const QString &name, ds::DataSet *dataSet);
    void setDataSet(ReportDataSet *dataSet);
    ReportDataSet *findDataSet(const QString &name) const;
    QStringList dataSetNames() const;

    // --- running
    // Discards the pages prepared before and lays the template out over the data.
    void prepare();
    // The same, but only as far as the first `pages` pages: the master rows are read as their
    // pages are laid out, so a long report shows its first page without waiting for the rest.
    // prepareMore and prepareRest go on. While more is to come, the datasets must stay open and
    // unchanged; a row that cannot be read throws, keeps the pages laid out and ends the work.
    void prepareFirst(int pages);
    bool isPreparing() const { return m_preparer != nullptr; }
    // Lays out up to `pages` more pages (all, when negative); returns true when nothing more is
    // to come.
    bool prepareMore(int pages);
    void prepareRest();
    // Whether the last layout stopped at an error: then the pages are not the whole report.
    bool layoutFailed() const { return m_layoutFailed; }
    // The pages laid out so far, every one of them complete.
    int pageCount() const { return int(m_pages.size()); }
    const std::vector<PreparedPage> &pages() const { return m_pages; }
    const PreparedPage &page(int index) const { return m_pages.at(std::size_t(index)); }
    // Lets go of the pages and ends a layout going on; their memory goes back to the system on a
    // worker thread. For a long report once its preview has closed.
    void discardPages();
    // The pages as a PDF file; prepares first when nothing is prepared, and finishes what is
    // being prepared, writing the pages as they come. The file is there only once it is whole;
    // an error throws ReportError (a layout error ends the layout, as prepareMore).
    void exportPdf(const QString &path);

    // The moment [Date] and [Time] print; now, unless a test has fixed it.
    void setPrintTime(const QDateTime &t) { m_fixedTime = t; }

private:
    friend class Preparer;
    ReportTemplate m_template;
    std::unique_ptr<Preparer> m_preparer;  // while more pages are to come
    QString m_fileName;
    QHash<QString, ReportDataSet *> m_dataSets;  // by upper-case name
    std::vector<std::unique_ptr<ReportDataSet>> m_ownDataSets;
    std::vector<PreparedPage> m_pages;
    bool m_layoutFailed = false;
    QDateTime m_fixedTime;
};

// The number formats of text objects.
QString formatNumber(const QString &format, double value);

} // namespace rpt
