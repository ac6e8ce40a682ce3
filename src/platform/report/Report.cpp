#include "platform/report/Report.h"

#include "platform/FreeApart.h"
#include "platform/barcode/BarcodeDrawing.h"

#include "platform/dataset/DataSet.h"
#include "platform/dataset/Field.h"
#include "platform/dataset/Format.h"

#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRawFont>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>

#include <cmath>
#include <condition_variable>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

namespace rpt {

// --- report datasets

ReportDataSet::ReportDataSet(const QString &userName, ds::DataSet *dataSet, QObject *parent)
    : QObject(parent), m_userName(userName), m_dataSet(dataSet)
{
    setObjectName(userName);
}

ds::Field *ReportDataSet::field(const QString &name) const
{
    if (!m_dataSet)
        return nullptr;
    if (!m_fields.isEmpty() && !m_fields.contains(name, Qt::CaseInsensitive))
        return nullptr;
    if (m_excluded.contains(name, Qt::CaseInsensitive))
        return nullptr;
    return m_dataSet->findField(name);
}

// --- pages

const TextStyle &PlacedText::font() const
{
    static const TextStyle plain;
    return style ? *style : plain;
}

std::vector<const PlacedText *> PreparedPage::find(const QString &text) const
{
    std::vector<const PlacedText *> out;
    for (const PlacedText &t : texts)
        if (t.text == text)
            out.push_back(&t);
    return out;
}

std::vector<const PlacedText *> PreparedPage::search(const QString &text) const
{
    std::vector<const PlacedText *> out;
    for (const PlacedText &t : texts)
        if (t.text.contains(text, Qt::CaseInsensitive))
            out.push_back(&t);
    return out;
}

namespace {

// The display pattern of ds::formatFloat that a "%W.Df" / "%W.Dn" / "%d" format stands for; any
// other text is taken as such a pattern already.
QString numberPattern(const QString &format)
{
    static const QRegularExpression re(QStringLiteral("^%(\\d*)(?:\\.(\\d+))?([fnd])$"));
    const auto m = re.match(format);
    if (!m.hasMatch())
        return format;
    const QChar kind = m.captured(3).at(0);
    const int decimals = kind == QLatin1Char('d') ? 0 : (m.captured(2).isEmpty() ? 2 : m.captured(2).toInt());
    QString pattern = kind == QLatin1Char('n') ? QStringLiteral("#,##0") : QStringLiteral("0");
    if (decimals > 0)
        pattern += QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
    return pattern;
}

} // namespace

QString formatNumber(const QString &format, double value)
{
    return ds::formatFloat(numberPattern(format), value);
}

namespace {

constexpr double kPadding = 0.5;  // mm between a text box's side and its text

QString valueText(const ds::Field *f, const QVariant &v, const QString &pattern)
{
    if (!v.isValid())
        return QString();
    switch (f->dataType()) {
    case ds::FieldType::Integer:
    case ds::FieldType::LargeInt:
    case ds::FieldType::Float:
        return pattern.isEmpty() ? f->displayTextOf(v) : ds::formatFloat(pattern, v.toDouble());
    case ds::FieldType::Date:
        return ds::formatDate(v.toDate());
    case ds::FieldType::DateTime: {
        const QDateTime dt = v.toDateTime();
        return dt.time() == QTime(0, 0) ? ds::formatDate(dt.date()) : ds::formatDate(dt.date()) + QLatin1Char(' ') + ds::formatTime(dt.time());
    }
    default:
        return f->displayTextOf(v);
    }
}

} // namespace

// Lays a template out over its datasets, as far as it is asked to: the master rows are read from
// the dataset as their pages are laid out, so the first pages need only the first rows.
class Preparer {
public:
    Preparer(Report &report) : r(report), t(report.m_template) {}

    // Lays out until `pages` pages are complete (all, when negative); returns whether the whole
    // report is.
    bool run(int pages)
    {
        if (stage == Stage::Start)
            start();
        while (stage == Stage::Rows) {
            if (pages >= 0 && int(r.m_pages.size()) >= pages)
                return false;
            if (!hasRow(nextRow)) {
                stage = Stage::End;
                break;
            }
            if (master->columns > 1) {
                const int column = nextRow % master->columns;
                if (column == 0)
                    putCompiled(*master, *masterCompiled, nextRow);
                else
                    placeAt(*master, *masterCompiled, nextRow, y - master->height, column * columnPitch);
            } else {
                putCompiled(*master, *masterCompiled, nextRow);
            }
            ++nextRow;
        }
        if (stage == Stage::End) {
            if (const Band *summary = t.band(BandType::ReportSummary))
                put(*summary, -1);
            finishPage();
            stage = Stage::Done;
        }
        return true;
    }

private:
    enum class Stage { Start, Rows, End, Done };

    void start()
    {
        now = r.m_fixedTime.isValid() ? r.m_fixedTime : QDateTime::currentDateTime();
        stage = Stage::Done;
        if (t.isEmpty())
            return;
        top = t.marginTop;
        const Band *footer = t.band(BandType::PageFooter);
        bottom = t.pageHeight() - t.marginBottom - (footer ? footer->height : 0);
        const Band *colHeader = t.band(BandType::ColumnHeader);
        master = t.band(BandType::MasterData);
        newPage(t.band(BandType::ReportTitle));
        stage = Stage::End;
        if (master) {
            ReportDataSet *rds = r.findDataSet(master->dataSet);
            if (rds && rds->dataSet() && rds->dataSet()->isActive()) {
                data = rds->dataSet();
                readOnce = rds->readOnce();
                if (readOnce && data->forgottenRows() > 0) {
                    data->close();
                    data->open();
                }
                if (readOnce)
                    for (const Band &band : t.bands)
                        for (const ReportObject &o : band.objects)
                            for (const Segment &s : parse(o.text, data))
                                if (s.kind == Segment::Sum && &s.field->dataSet() == data)
                                    forgottenSums.emplace(s.field, 0.0);
            }
            if (colHeader && hasRow(0))
                put(*colHeader, -1);
            columnPitch = (t.bandWidth() + master->columnGap) / std::max(1, master->columns);
            masterCompiled = &compiled(*master);
            stage = Stage::Rows;
        } else if (colHeader) {
            put(*colHeader, -1);
        }
    }

    // Whether the master dataset has the row, reading on from its cursor as far as needed.
    bool hasRow(int index)
    {
        if (!data)
            return false;
        if (!data->isActive())
            throw ReportError(QStringLiteral("Raporun verisi, rapor hazırlanırken kapandı; raporu yeniden açın."));
        while (index >= data->fetchedCount() && data->canFetchMore())
            if (data->fetchMore(ds::kFetchBatch) == 0)
                break;
        return index < data->fetchedCount();
    }

    struct Segment {
        enum Kind { Literal, FieldValue, Sum, Date, Time, Page, Line };
        Kind kind = Literal;
        QString text;
        ds::Field *field = nullptr;
        bool masterRow = false;  // the field's dataset is the one the master band runs over
        double sum = 0;
    };
    struct CompiledObject {
        std::vector<Segment> segments;
        bool constant = true;
        QString constantText;
        QString pattern;  // the object's number format as a display pattern
        std::shared_ptr<const TextStyle> font;
    };
    struct Compiled {
        std::vector<CompiledObject> objects;
    };

    Stage stage = Stage::Start;
    const Band *master = nullptr;
    QPointer<ds::DataSet> data;  // the master band's rows, when open at the start
    bool readOnce = false;       // rows go once their page is laid out (ReportDataSet::setReadOnce)
    std::map<ds::Field *, double> forgottenSums;  // of the fields SUMs name, over the rows let go of
    const Compiled *masterCompiled = nullptr;
    int nextRow = 0;              // the master row laid out next
    double columnPitch = 0;
    PreparedPage open;            // the page being laid out; it joins the report's pages when full

    Report &r;
    const ReportTemplate &t;
    QDateTime now;
    double top = 0, bottom = 0, y = 0;
    int line = 0;
    std::map<const Band *, Compiled> cache;
    QSet<QString> numbers;  // see shared()

    const Compiled &compiled(const Band &band)
    {
        auto it = cache.find(&band);
        if (it != cache.end())
            return it->second;
        Compiled c;
        const TextStyle bandFont = band.font.value_or(t.font);
        ds::DataSet *masterData = nullptr;
        if (band.type == BandType::MasterData)
            if (ReportDataSet *rds = r.findDataSet(band.dataSet))
                masterData = rds->dataSet();
        for (const ReportObject &o : band.objects) {
            CompiledObject co;
            co.font = std::make_shared<const TextStyle>(o.font.value_or(bandFont));
            co.pattern = numberPattern(o.format);
            if (o.kind != ReportObject::Line)
                co.segments = parse(o.text, masterData);
            for (Segment &s : co.segments)
                if (s.kind == Segment::Sum)
                    s.sum = sumOf(s.field);
            for (const Segment &s : co.segments)
                if (s.kind != Segment::Literal && s.kind != Segment::Date && s.kind != Segment::Time && s.kind != Segment::Sum)
                    co.constant = false;
            if (co.constant)
                co.constantText = evaluate(co.segments, co.pattern, -1);
            c.objects.push_back(std::move(co));
        }
        return cache.emplace(&band, std::move(c)).first->second;
    }

    std::vector<Segment> parse(const QString &text, ds::DataSet *masterData)
    {
        static const QRegularExpression sumRe(QStringLiteral("^\\s*SUM\\s*\\(\\s*<(.+)>\\s*\\)\\s*$"),
                                              QRegularExpression::CaseInsensitiveOption);
        std::vector<Segment> out;
        auto literal = [&out](const QString &s) {
            if (s.isEmpty())
                return;
            if (!out.empty() && out.back().kind == Segment::Literal)
                out.back().text += s;
            else
                out.push_back(Segment{Segment::Literal, s});
        };
        int pos = 0;
        while (pos < text.size()) {
            const int open = text.indexOf(QLatin1Char('['), pos);
            const int close = open < 0 ? -1 : text.indexOf(QLatin1Char(']'), open);
            if (open < 0 || close < 0) {
                literal(text.mid(pos));
                break;
            }
            literal(text.mid(pos, open - pos));
            const QString expr = text.mid(open + 1, close - open - 1);
            const QString e = expr.trimmed();
            Segment s;
            if (e.compare(QLatin1String("Date"), Qt::CaseInsensitive) == 0)
                s.kind = Segment::Date;
            else if (e.compare(QLatin1String("Time"), Qt::CaseInsensitive) == 0)
                s.kind = Segment::Time;
            else if (e.compare(QLatin1String("Page#"), Qt::CaseInsensitive) == 0)
                s.kind = Segment::Page;
            else if (e.compare(QLatin1String("Line#"), Qt::CaseInsensitive) == 0)
                s.kind = Segment::Line;
            else if (auto sm = sumRe.match(e); sm.hasMatch()) {
                s.kind = Segment::Sum;
                ds::Field *f = fieldOf(sm.captured(1));
                if (f) {
                    s.field = f;  // summed when compiled
                } else {
                    s = Segment{Segment::Literal, QLatin1Char('[') + expr + QLatin1Char(']')};
                }
            } else if (ds::Field *f = fieldOf(e)) {
                s.kind = Segment::FieldValue;
                s.field = f;
                s.masterRow = masterData && &f->dataSet() == masterData;
            } else {
                s = Segment{Segment::Literal, QLatin1Char('[') + expr + QLatin1Char(']')};
            }
            if (s.kind == Segment::Literal)
                literal(s.text);
            else
                out.push_back(s);
            pos = close + 1;
        }
        return out;
    }

    ds::Field *fieldOf(const QString &e)
    {
        static const QRegularExpression fieldRe(QStringLiteral("^\\s*([^.\"]+?)\\s*\\.\\s*\"([^\"]+)\"\\s*$"));
        const auto m = fieldRe.match(e);
        if (!m.hasMatch())
            return nullptr;
        ReportDataSet *rds = r.findDataSet(m.captured(1));
        if (!rds || !rds->dataSet() || !rds->dataSet()->isActive())
            return nullptr;
        return rds->field(m.captured(2));
    }

    double sumOf(ds::Field *f)
    {
        ds::DataSet &d = f->dataSet();
        const int rows = d.recordCount();
        if (readOnce && &d == data && d.forgottenRows() > 0)
            return sumOfRows(f, d.forgottenRows(), rows, forgottenSums.at(f));
        return sumOfRows(f, 0, rows);
    }

    // `s` and the field's values in the rows from `first` up to `end`, added in row order.
    static double sumOfRows(ds::Field *f, int first, int end, double s = 0)
    {
        for (int row = first; row < end; ++row) {
            const QVariant v = f->dataSet().rowValue(row, f->index());
            if (v.isValid())
                s += v.toDouble();
        }
        return s;
    }

    QString evaluate(const std::vector<Segment> &segments, const QString &pattern, int row)
    {
        QString out;
        for (const Segment &s : segments) {
            switch (s.kind) {
            case Segment::Literal:
                out += s.text;
                break;
            case Segment::FieldValue: {
                const QVariant v = s.masterRow && row >= 0 ? s.field->dataSet().rowValue(row, s.field->index()) : s.field->value();
                out += valueText(s.field, v, pattern);
                break;
            }
            case Segment::Sum:
                out += pattern.isEmpty() ? ds::floatToEditText(s.sum) : ds::formatFloat(pattern, s.sum);
                break;
            case Segment::Date:
                out += ds::formatDate(now.date());
                break;
            case Segment::Time:
                out += ds::formatTime(now.time());
                break;
            case Segment::Page:
                out += QString::number(r.m_pages.size() + 1);  // the page being laid out
                break;
            case Segment::Line:
                out += QString::number(line);
                break;
            }
        }
        return out;
    }

    // The title, on the first page only, comes above the page header.
    void newPage(const Band *title = nullptr)
    {
        open = PreparedPage{};
        open.width = t.pageWidth();
        open.height = t.pageHeight();
        y = top;
        if (title) {
            place(*title, compiled(*title), -1, y);
            y += title->height;
        }
        if (const Band *h = t.band(BandType::PageHeader)) {
            place(*h, compiled(*h), -1, y);
            y += h->height;
        }
    }

    void finishPage()
    {
        if (const Band *f = t.band(BandType::PageFooter))
            place(*f, compiled(*f), -1, bottom);
        r.m_pages.push_back(std::move(open));
        letGoOfLaidOutRows();
    }

    // The rows before the next one are on finished pages; summed first where a SUM needs them.
    void letGoOfLaidOutRows()
    {
        if (!readOnce || !data)
            return;
        for (auto &[field, sum] : forgottenSums)
            sum = sumOfRows(field, data->forgottenRows(), nextRow, sum);
        data->forgetRowsBefore(nextRow);
    }

    void put(const Band &band, int row) { putCompiled(band, compiled(band), row); }

    void putCompiled(const Band &band, const Compiled &c, int row)
    {
        // A band taller than the page's room prints anyway on a fresh page, rather than never.
        if (y + band.height > bottom + 1e-9 && y > top + pageHeaderHeight() + 1e-9 + titleHeight()) {
            finishPage();
            newPage();
        }
        if (row >= 0)
            line = row + 1;  // after the break: the footer of the page before counts its own rows
        place(band, c, row, y);
        y += band.height;
    }

    double titleHeight() const
    {
        const Band *b = t.band(BandType::ReportTitle);
        return b && r.m_pages.empty() ? b->height : 0;
    }

    double pageHeaderHeight() const
    {
        const Band *h = t.band(BandType::PageHeader);
        return h ? h->height : 0;
    }

    void place(const Band &band, const Compiled &c, int row, double bandTop) { placeAt(band, c, row, bandTop, 0); }

    // Formatted numbers repeat down a long report ("0,00", "1,00"): each value's text is kept once
    // and shared by the pages, as far as a few thousand values.
    QString shared(QString text)
    {
        constexpr qsizetype kMostNumbers = 5000;
        const auto it = numbers.constFind(text);
        if (it != numbers.cend())
            return *it;
        if (numbers.size() < kMostNumbers)
            numbers.insert(text);
        return text;
    }

    // A row in a later column of a band with columns: beside the row placed last.
    void placeAt(const Band &band, const Compiled &c, int row, double bandTop, double xOffset)
    {
        if (row >= 0)
            line = row + 1;
        PreparedPage &page = open;
        const double x0 = t.marginLeft + xOffset;
        for (std::size_t i = 0; i < band.objects.size(); ++i) {
            const ReportObject &o = band.objects[i];
            const CompiledObject &co = c.objects[i];
            if (o.kind == ReportObject::Line) {
                page.lines.push_back(PlacedLine{QLineF(x0 + o.left, bandTop + o.top, x0 + o.left + o.width, bandTop + o.top + o.height),
                                                o.lineWidth});
                continue;
            }
            if (o.kind == ReportObject::Barcode) {
                placeBarcode(page, QRectF(x0 + o.left, bandTop + o.top, o.width, o.height), evaluate(co.segments, {}, row), co.font);
                continue;
            }
            PlacedText pt;
            pt.rect = QRectF(x0 + o.left, bandTop + o.top, o.width, o.height);
            pt.text = co.constant ? co.constantText : evaluate(co.segments, co.pattern, row);
            if (!co.constant && !co.pattern.isEmpty())
                pt.text = shared(std::move(pt.text));
            pt.style = co.font;
            pt.align = o.align;
            pt.alignBottom = o.alignBottom;
            pt.frame = o.frame;
            pt.lineWidth = o.lineWidth;
            page.texts.push_back(std::move(pt));
        }
    }

    // The bars fill the object's width (quiet zones included) above a line for the code itself.
    static void placeBarcode(PreparedPage &page, const QRectF &rect, const QString &code, const std::shared_ptr<const TextStyle> &font)
    {
        if (code.isEmpty())
            return;
        const barcode::BarcodeDrawing d = barcode::drawBarcode(code);
        const double textHeight = font->size * 25.4 / 72.0 * 1.2;
        auto centred = [&](const QRectF &box) {
            PlacedText t{box, code, font};
            t.align = HAlign::Center;
            page.texts.push_back(std::move(t));
        };
        if (!d.ok() || rect.height() <= textHeight) {
            centred(rect);
            return;
        }
        const double sx = rect.width() / d.size.width();
        const double sy = (rect.height() - textHeight) / d.size.height();
        for (const QRectF &b : d.bars)
            page.bars.emplace_back(rect.x() + b.x() * sx, rect.y() + b.y() * sy, b.width() * sx, b.height() * sy);
        centred(QRectF(rect.x(), rect.bottom() - textHeight, rect.width(), textHeight));
    }
};

// --- painting

QFont templateFont(const TextStyle &style, int pixelSize)
{
    // Faces of the same widths, from fonts-liberation2 and fonts-dejavu-extra.
    static const QHash<QString, QString> twins{
        {QStringLiteral("arial"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("helvetica"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("times new roman"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("courier new"), QStringLiteral("Liberation Mono")},
        {QStringLiteral("tahoma"), QStringLiteral("DejaVu Sans Condensed")},
        {QStringLiteral("verdana"), QStringLiteral("DejaVu Sans")},
    };
    QFont font;
    QStringList families{style.family};
    const QString twin = twins.value(style.family.trimmed().toLower());
    if (!twin.isEmpty())
        families << twin;
    font.setFamilies(families);
    font.setPixelSize(std::max(1, pixelSize));
    font.setBold(style.bold);
    font.setItalic(style.italic);
    font.setUnderline(style.underline);
    return font;
}

double textWidthInBox(const PlacedText &text)
{
    return text.rect.width() - 2 * kPadding;
}

namespace {

// A text laid out from the font's character map alone: report texts are single lines of Latin
// script, and shaping each of them (once to measure, once to draw) was most of the time a long
// report took to paint. Texts that need shaping (marks to combine, characters the face lacks,
// which another face would give) are left to drawText.
struct SimpleText {
    QList<quint32> glyphs;
    QList<QPointF> advances;
    double width = 0;
};

std::optional<SimpleText> simpleText(const QRawFont &raw, const QString &text)
{
    for (const QChar c : text)
        if (c.isSurrogate() || c.isMark() || c.category() == QChar::Other_Format)
            return std::nullopt;
    SimpleText out;
    out.glyphs = raw.glyphIndexesForString(text);
    if (out.glyphs.size() != text.size() || out.glyphs.contains(0u))
        return std::nullopt;
    out.advances = raw.advancesForGlyphIndexes(out.glyphs, QRawFont::KernedAdvances);
    for (const QPointF &a : out.advances)
        out.width += a.x();
    return out;
}

// The simple texts of one face, drawn as one glyph run when the face changes or on flush:
// a PDF then holds one text object for them rather than one for each text. Glyphs sit on whole
// hundredths of a millimetre, which the PDF writes in a few digits.
class GlyphBatch {
public:
    explicit GlyphBatch(QPainter &painter) : m_painter(painter) {}

    void add(const QRawFont &raw, const SimpleText &text, const QPointF &origin)
    {
        if (raw != m_raw) {
            flush();
            m_raw = raw;
        }
        double x = origin.x();
        const double y = std::round(origin.y());
        for (qsizetype i = 0; i < text.glyphs.size(); ++i) {
            m_glyphs.append(text.glyphs[i]);
            m_positions.append(QPointF(std::round(x), y));
            x += text.advances[i].x();
        }
    }

    void flush()
    {
        if (m_glyphs.isEmpty())
            return;
        QGlyphRun run;
        run.setRawFont(m_raw);
        run.setGlyphIndexes(m_glyphs);
        run.setPositions(m_positions);
        m_painter.setPen(Qt::black);
        m_painter.drawGlyphRun(QPointF(0, 0), run);
        m_glyphs.clear();
        m_positions.clear();
    }

private:
    QPainter &m_painter;
    QRawFont m_raw;
    QList<quint32> m_glyphs;
    QList<QPointF> m_positions;
};

} // namespace

void paintPage(QPainter &p, const PreparedPage &page, double dotsPerMm)
{
    // Work in hundredths of a millimetre so that whole pixel sizes of fonts stay exact enough.
    p.save();
    p.scale(dotsPerMm / 100.0, dotsPerMm / 100.0);
    auto hmm = [](double mm) { return mm * 100.0; };
    auto penOf = [&](double width) {
        QPen pen(Qt::black);
        pen.setWidthF(hmm(width));
        return pen;
    };
    for (const QRectF &b : page.bars)
        p.fillRect(QRectF(hmm(b.x()), hmm(b.y()), hmm(b.width()), hmm(b.height())), Qt::black);
    for (const PlacedLine &l : page.lines) {
        p.setPen(penOf(l.width));
        p.drawLine(QLineF(hmm(l.line.x1()), hmm(l.line.y1()), hmm(l.line.x2()), hmm(l.line.y2())));
    }
    GlyphBatch batch(p);
    QFont font;
    QRawFont raw;
    TextStyle last;
    last.size = -1;
    const TextStyle *lastStyle = nullptr;
    for (const PlacedText &t : page.texts) {
        const QRectF box(hmm(t.rect.x()), hmm(t.rect.y()), hmm(t.rect.width()), hmm(t.rect.height()));
        if (t.frame != Frame::None) {
            p.setPen(penOf(t.lineWidth));
            if (t.frame == Frame::All)
                p.drawRect(box);
            else
                p.drawLine(box.bottomLeft(), box.bottomRight());
        }
        if (t.text.isEmpty())
            continue;
        if (t.style.get() != lastStyle || !lastStyle) {
            const TextStyle &style = t.font();
            if (!(style == last)) {
                font = templateFont(style, int(std::lround(style.size * 2540.0 / 72.0)));
                font.setHintingPreference(QFont::PreferNoHinting);
                raw = style.underline ? QRawFont() : QRawFont::fromFont(font);
                last = style;
            }
            lastStyle = t.style.get();
        }
        p.setPen(Qt::black);
        const QRectF inner(box.x() + hmm(kPadding), box.y(), hmm(textWidthInBox(t)), box.height());
        // A left-aligned text too long for its box stops at the box; a right-aligned number may
        // run out to the left rather than lose digits. Clipping only when needed keeps PDFs small.
        const QRectF clip = box.adjusted(0, -hmm(2), 0, hmm(2));
        if (const auto simple = raw.isValid() ? simpleText(raw, t.text) : std::nullopt) {
            const double x = t.align == HAlign::Right    ? inner.right() - simple->width
                             : t.align == HAlign::Center ? inner.center().x() - simple->width / 2
                                                         : inner.left();
            const QPointF origin(x, t.alignBottom ? inner.bottom() - raw.descent() : inner.top() + raw.ascent());
            if (t.align == HAlign::Left && simple->width > inner.width()) {
                GlyphBatch alone(p);
                p.save();
                p.setClipRect(clip);
                alone.add(raw, *simple, origin);
                alone.flush();
                p.restore();
            } else {
                batch.add(raw, *simple, origin);
            }
            continue;
        }
        p.setFont(font);
        int flags = Qt::TextSingleLine;
        flags |= t.align == HAlign::Right ? Qt::AlignRight : t.align == HAlign::Center ? Qt::AlignHCenter : Qt::AlignLeft;
        flags |= t.alignBottom ? Qt::AlignBottom : Qt::AlignTop;
        if (t.align == HAlign::Left && QFontMetricsF(font).horizontalAdvance(t.text) > inner.width()) {
            p.save();
            p.setClipRect(clip);
            p.drawText(inner, flags, t.text);
            p.restore();
        } else {
            p.drawText(inner, flags | Qt::TextDontClip, t.text);
        }
    }
    batch.flush();
    p.restore();
}

// --- the report

Report::Report(QObject *parent) : QObject(parent) {}
Report::~Report() = default;

ReportTemplate &Report::reportTemplate()
{
    m_preparer.reset();
    return m_template;
}

void Report::setTemplate(const ReportTemplate &t)
{
    m_preparer.reset();
    m_template = t;
}

void Report::clear()
{
    discardPages();
    m_template = ReportTemplate{};
    m_template.bands.clear();
    m_fileName.clear();
}

bool Report::loadFromFile(const QString &path)
{
    clear();
    QFile f(path);
    if (!QFileInfo(path).isFile())
        return false;
    if (!f.open(QIODevice::ReadOnly))
        throw ReportError(QStringLiteral("Rapor şablonu açılamadı: %1; dosyanın okuma iznini denetleyin.").arg(path),
                          f.errorString());
    m_template = readTemplate(f.readAll(), path);
    m_fileName = path;
    return true;
}

void Report::loadFromXml(const QByteArray &xml, const QString &sourceName)
{
    clear();
    m_template = readTemplate(xml, sourceName);
}

void Report::saveToFile(const QString &path) const
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(writeTemplate(m_template)) < 0 || !f.commit())
        throw ReportError(QStringLiteral("Rapor şablonu yazılamadı: %1; diskte yer ve klasörün yazma iznini denetleyin.")
                              .arg(path),
                          f.errorString());
}

void Report::setDataSet(const QString &name, ds::DataSet *dataSet)
{
    if (ReportDataSet *existing = findDataSet(name)) {
        existing->setDataSet(dataSet);
        return;
    }
    m_ownDataSets.push_back(std::make_unique<ReportDataSet>(name, dataSet));
    setDataSet(m_ownDataSets.back().get());
}

void Report::setDataSet(ReportDataSet *dataSet)
{
    m_dataSets.insert(dataSet->userName().toUpper(), dataSet);
}

ReportDataSet *Report::findDataSet(const QString &name) const
{
    return m_dataSets.value(name.trimmed().toUpper(), nullptr);
}

QStringList Report::dataSetNames() const
{
    QStringList out;
    for (ReportDataSet *d : m_dataSets)
        out << d->userName();
    out.sort();
    return out;
}

void Report::prepare()
{
    prepareFirst(-1);
}

void Report::discardPages()
{
    m_preparer.reset();
    m_layoutFailed = false;
    platform::freeApart(std::move(m_pages));
    m_pages = {};
}

void Report::prepareFirst(int pages)
{
    discardPages();
    m_preparer = std::make_unique<Preparer>(*this);
    prepareMore(pages < 0 ? -1 : pages);
}

bool Report::prepareMore(int pages)
{
    if (!m_preparer)
        return true;
    try {
        if (!m_preparer->run(pages < 0 ? -1 : pageCount() + pages))
            return false;
    } catch (...) {
        // The pages laid out stay; nothing goes on from a row that could not be read.
        m_preparer.reset();
        m_layoutFailed = true;
        throw;
    }
    m_preparer.reset();
    return true;
}

void Report::prepareRest()
{
    prepareMore(-1);
}

namespace {

// Paints pages into a PDF file on a thread of its own, as they are handed over, while the report
// lays out the pages that follow: a long report's PDF then takes about as long as the slower of
// the two rather than both. The file appears only once it is whole.
class PdfPageWriter {
public:
    explicit PdfPageWriter(const QString &path) : m_path(path), m_worker([this] { run(); }) {}
    // Without finish: the work stops and no file is left.
    ~PdfPageWriter()
    {
        if (!m_worker.joinable())
            return;
        {
            std::lock_guard lock(m_mutex);
            m_abandoned = true;
        }
        m_changed.notify_all();
        m_worker.join();
    }

    // Hands a page over, waiting while the writer is a few pages behind; throws what stopped it.
    void add(PreparedPage page)
    {
        constexpr std::size_t kMostWaiting = 8;
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_queue.size() < kMostWaiting || m_error; });
        if (m_error)
            std::rethrow_exception(m_error);
        m_queue.push_back(std::move(page));
        lock.unlock();
        m_changed.notify_all();
    }

    // Waits until every page is written and the file is in place; throws what went wrong.
    void finish()
    {
        {
            std::lock_guard lock(m_mutex);
            m_closing = true;
        }
        m_changed.notify_all();
        m_worker.join();
        if (m_error)
            std::rethrow_exception(m_error);
    }

private:
    ReportError cannotWrite(const QString &detail) const
    {
        return ReportError(QStringLiteral("PDF dosyası yazılamadı: %1; başka bir klasör seçin ya da o klasörün yazma "
                                          "iznini denetleyin.")
                               .arg(m_path),
                           detail);
    }

    void run()
    {
        try {
            QSaveFile file(m_path);
            if (!file.open(QIODevice::WriteOnly))
                throw cannotWrite(file.errorString());
            std::optional<QPdfWriter> writer;
            QPainter painter;
            constexpr int dpi = 600;
            auto sizeOf = [](const PreparedPage &p) { return QPageSize(QSizeF(p.width, p.height), QPageSize::Millimeter); };
            for (;;) {
                PreparedPage page;
                {
                    std::unique_lock lock(m_mutex);
                    m_changed.wait(lock, [&] { return !m_queue.empty() || m_closing || m_abandoned; });
                    if (m_abandoned)
                        return;  // the unfinished file goes with QSaveFile
                    if (m_queue.empty())
                        break;
                    page = std::move(m_queue.front());
                    m_queue.pop_front();
                }
                m_changed.notify_all();
                if (!writer) {
                    writer.emplace(&file);
                    writer->setCreator(QStringLiteral("Dorvika Free"));
                    writer->setResolution(dpi);
                    writer->setPageSize(sizeOf(page));
                    writer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
                    if (!painter.begin(&*writer))
                        throw cannotWrite(file.errorString());
                } else {
                    writer->setPageSize(sizeOf(page));
                    writer->newPage();
                }
                paintPage(painter, page, dpi / 25.4);
            }
            if (painter.isActive())
                painter.end();
            if (!file.commit())
                throw cannotWrite(file.errorString());
        } catch (...) {
            {
                std::lock_guard lock(m_mutex);
                m_error = std::current_exception();
            }
            m_changed.notify_all();
        }
    }

    const QString m_path;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<PreparedPage> m_queue;
    bool m_closing = false;
    bool m_abandoned = false;
    std::exception_ptr m_error;
    std::thread m_worker;  // last: it starts once the rest is in place
};

} // namespace

void Report::exportPdf(const QString &path)
{
    if (m_pages.empty() && !m_preparer)
        prepareFirst(0);
    PdfPageWriter writer(path);
    std::size_t handed = 0;
    auto handOver = [&] {
        for (; handed < m_pages.size(); ++handed)
            writer.add(m_pages[handed]);
    };
    handOver();
    while (isPreparing()) {
        prepareMore(1);
        handOver();
    }
    if (m_pages.empty())
        writer.add(PreparedPage{m_template.pageWidth(), m_template.pageHeight(), {}, {}, {}});
    writer.finish();
}

} // namespace rpt
