/*
 * An editor for a report's template that works on the Report's own template in place. A private
 * canvas draws the bands to scale and turns mouse and key input into select, nudge and delete
 * calls on the dialog. The dialog also keeps a list of bands and objects plus a form of editors.
 * Each change takes a whole-template undo snapshot first and ends in refreshList, which repaints
 * the canvas, rebuilds the list and reloads the editors from the current selection. m_saved holds
 * the template as last saved; done compares against it to decide whether to ask about unsaved
 * changes.
 */
#include "platform/report/Designer.h"

#include "platform/ProgramDir.h"

#include "platform/report/Preview.h"
#include "platform/report/Report.h"
#include "platform/ui/Application.h"
#include "platform/ui/Msg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFontComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace rpt {

void design(Report &report, QWidget *parent)
{
    DesignerDialog dialog(report, parent);
    dialog.exec();
}

namespace {
constexpr int kUndoDepth = 50;
// Every band gets a caption strip this many millimetres tall above its body; sizeHint, bandTop and
// the hit test all add it in.
constexpr double kCaptionMm = 4;  // the strip naming each band above it

// The bands drawn to scale, one under the other. Click selects, dragging moves, dragging the
// lower right corner resizes; arrow keys move by half a millimetre, with Shift they resize.
class DesignCanvas : public QWidget {
public:
    DesignCanvas(DesignerDialog &dialog, ReportTemplate &t, QWidget *parent)
        : QWidget(parent), m_dialog(dialog), m_t(t)
    {
        setObjectName(QStringLiteral("designCanvas"));
        setFocusPolicy(Qt::StrongFocus);
        setAutoFillBackground(true);
        setBackgroundRole(QPalette::Base);
    }

    // Template units are millimetres: a 10 mm band is drawn 30 pixels tall.
    double scale() const { return 3.0; }  // pixels per millimetre

    QSize sizeHint() const override
    {
        // Total height is each band's caption plus its body, plus a 4 mm margin. Two 10 mm bands
        // give (2 × (4 + 10) + 4) × 3 = 96 pixels.
        double h = 0;
        for (const Band &b : m_t.bands)
            h += kCaptionMm + b.height;
        return QSize(int((m_t.bandWidth() + 4) * scale()), int((h + 4) * scale()));
    }

    // Returns the millimetre y of a band's body, below its caption. bandTop(0) is 4; when band 0
    // is 10 mm tall, bandTop(1) is 4 + 10 + 4 = 18.
    double bandTop(int index) const
    {
        double y = 0;
        for (int i = 0; i < index; ++i)
            y += kCaptionMm + m_t.bands[std::size_t(i)].height;
        return y + kCaptionMm;
    }

    QRectF objectRect(int band, int object) const
    {
        const ReportObject &o = m_t.bands[std::size_t(band)].objects[std::size_t(object)];
        const double s = scale();
        // Width and height are kept at least 0.5 mm, so a flat line still has a rectangle that can
        // be drawn and clicked.
        return QRectF(o.left * s, (bandTop(band) + o.top) * s, std::max(o.width, 0.5) * s, std::max(o.height, 0.5) * s);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const double s = scale();
        QFont small = font();
        small.setPointSize(7);
        for (int bi = 0; bi < int(m_t.bands.size()); ++bi) {
            const Band &b = m_t.bands[std::size_t(bi)];
            const double top = bandTop(bi);
            p.fillRect(QRectF(0, (top - kCaptionMm) * s, m_t.bandWidth() * s, kCaptionMm * s), QColor(220, 220, 235));
            p.setFont(small);
            p.setPen(Qt::darkBlue);
            p.drawText(QRectF(2, (top - kCaptionMm) * s, m_t.bandWidth() * s, kCaptionMm * s), Qt::AlignVCenter,
                       bandTypeName(b.type) + (b.dataSet.isEmpty() ? QString() : QStringLiteral(": ") + b.dataSet));
            p.setPen(QPen(Qt::lightGray, 1, Qt::DashLine));
            p.drawRect(QRectF(0, top * s, m_t.bandWidth() * s, b.height * s));
            for (int oi = 0; oi < int(b.objects.size()); ++oi) {
                const ReportObject &o = b.objects[std::size_t(oi)];
                const QRectF r = objectRect(bi, oi);
                const bool selected = bi == m_dialog.selectedBand() && oi == m_dialog.selectedObject();
                // A line runs from its top-left corner to top-left plus (width, height), so a
                // nonzero height draws it slanted.
                if (o.kind == ReportObject::Line) {
                    p.setPen(QPen(selected ? Qt::red : Qt::black, 1));
                    p.drawLine(QPointF(o.left * s, (top + o.top) * s), QPointF((o.left + o.width) * s, (top + o.top + o.height) * s));
                } else {
                    // The style is the object's own if it has one, otherwise the band's, otherwise
                    // the template's.
                    const TextStyle f = o.font.value_or(b.font.value_or(m_t.font));
                    // Point size becomes pixels through millimetres: 10 pt × 25.4 / 72 ≈ 3.53 mm,
                    // times 3 = 10.58, truncated to 10.
                    const QFont qf = templateFont(f, int(f.size * 25.4 / 72 * s));
                    p.setFont(qf);
                    p.setPen(QPen(Qt::gray, 1, Qt::DotLine));
                    p.drawRect(r);
                    p.setPen(Qt::black);
                    int flags = o.align == HAlign::Right ? Qt::AlignRight : o.align == HAlign::Center ? Qt::AlignHCenter : Qt::AlignLeft;
                    flags |= o.alignBottom ? Qt::AlignBottom : Qt::AlignTop;
                    p.drawText(r, flags, o.text);
                    // Any frame other than None is drawn only as an underline on the canvas.
                    if (o.frame != Frame::None)
                        p.drawLine(r.bottomLeft(), r.bottomRight());
                }
                if (selected) {
                    p.setPen(QPen(Qt::red, 1));
                    p.setBrush(Qt::NoBrush);
                    p.drawRect(r);
                    // A 6-pixel red square marks the lower right corner, where a drag resizes
                    // instead of moving.
                    p.fillRect(QRectF(r.right() - 3, r.bottom() - 3, 6, 6), Qt::red);
                }
            }
        }
    }

    void mousePressEvent(QMouseEvent *e) override
    {
        setFocus();
        const QPointF pos = e->position();
        // Bands and objects are searched from last to first, so the object painted on top is the
        // one picked. Each rectangle is widened by 3 pixels so thin lines can be grabbed.
        for (int bi = int(m_t.bands.size()) - 1; bi >= 0; --bi) {
            const auto &objects = m_t.bands[std::size_t(bi)].objects;
            for (int oi = int(objects.size()) - 1; oi >= 0; --oi) {
                const QRectF r = objectRect(bi, oi).adjusted(-3, -3, 3, 3);
                if (r.contains(pos)) {
                    m_dialog.select(bi, oi);
                    m_drag = pos;
                    // Resizing is chosen when the press falls in the 9-pixel square at the lower
                    // right of the widened rectangle.
                    m_resizing = QRectF(r.right() - 9, r.bottom() - 9, 9, 9).contains(pos);
                    // The first move after a press starts one undo step; later moves of the same
                    // drag join it.
                    m_newStep = true;
                    return;
                }
            }
            const double top = bandTop(bi);
            // Missing every object but landing in a band's caption or body selects the band
            // itself. A press outside all bands leaves the selection as it was.
            if (pos.y() >= (top - kCaptionMm) * scale() && pos.y() < (top + m_t.bands[std::size_t(bi)].height) * scale()) {
                m_dialog.select(bi, -1);
                break;
            }
        }
        m_drag.reset();
    }

    void mouseMoveEvent(QMouseEvent *e) override
    {
        if (!m_drag || !(e->buttons() & Qt::LeftButton))
            return;
        const QPointF d = (e->position() - *m_drag) / scale();
        // Snap to tenths of a millimetre, so saved templates keep tidy numbers.
        const double dx = std::round(d.x() * 10) / 10, dy = std::round(d.y() * 10) / 10;
        if (dx == 0 && dy == 0)
            return;
        if (m_resizing)
            m_dialog.nudgeSelected(0, 0, dx, dy, m_newStep);
        else
            m_dialog.nudgeSelected(dx, dy, 0, 0, m_newStep);
        m_newStep = false;
        *m_drag += QPointF(dx, dy) * scale();
    }

    void mouseReleaseEvent(QMouseEvent *) override { m_drag.reset(); }

    void keyPressEvent(QKeyEvent *e) override
    {
        const double step = 0.5;
        double dx = 0, dy = 0;
        switch (e->key()) {
        case Qt::Key_Left: dx = -step; break;
        case Qt::Key_Right: dx = step; break;
        case Qt::Key_Up: dy = -step; break;
        case Qt::Key_Down: dy = step; break;
        // Delete removes the selected object or, with only a band selected, the whole band.
        case Qt::Key_Delete: m_dialog.deleteSelected(); return;
        default: QWidget::keyPressEvent(e); return;
        }
        // Each key press is its own undo step.
        if (e->modifiers() & Qt::ShiftModifier)
            m_dialog.nudgeSelected(0, 0, dx, dy, true);
        else
            m_dialog.nudgeSelected(dx, dy, 0, 0, true);
    }

private:
    DesignerDialog &m_dialog;
    ReportTemplate &m_t;
    std::optional<QPointF> m_drag;
    bool m_resizing = false;
    bool m_newStep = true;
};

} // namespace

DesignerDialog::DesignerDialog(Report &report, QWidget *parent)
    : QDialog(parent), m_report(report), m_saved(report.reportTemplate())
{
    // A failing action (a file that cannot be written, a preview that cannot be prepared) is
    // shown and the designer goes on; nothing may escape into Qt's event delivery.
    const auto guard = [](auto action) { return [action] { ui::Application::guarded(action); }; };
    setObjectName(QStringLiteral("frxDesigner"));
    setWindowTitle(QStringLiteral("Rapor Tasarımı - %1").arg(report.fileName()));
    resize(1200, 700);
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    layout->addLayout(bar);
    auto button = [&](const char *name, const QString &text, auto slot) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, guard(slot));
        bar->addWidget(b);
        return b;
    };
    button("bSave", QStringLiteral("Kaydet"), [this] { save(); });
    button("bUndo", QStringLiteral("Geri Al"), [this] { undo(); });
    // The button gets an empty slot; it only opens its menu, one action per band type listed.
    auto *bandButton = button("bAddBand", QStringLiteral("Bant Ekle"), [] {});
    auto *menu = new QMenu(bandButton);
    for (BandType bt : {BandType::ReportTitle, BandType::PageHeader, BandType::ColumnHeader, BandType::MasterData,
                        BandType::ReportSummary, BandType::PageFooter})
        menu->addAction(bandTypeName(bt), this, guard([this, bt] { addBand(bt); }));
    bandButton->setMenu(menu);
    button("bAddText", QStringLiteral("Metin Ekle"), [this] { addText(); });
    button("bAddLine", QStringLiteral("Çizgi Ekle"), [this] { addLine(); });
    button("bDelete", QStringLiteral("Sil"), [this] { deleteSelected(); });
    button("bPreview", QStringLiteral("Önizle"), [this] {
        // The preview lays out the template as it stands in the designer, saved or not.
        prepareForPreview(m_report);
        showPreview(m_report, this);
    });
    bar->addStretch();
    button("bClose", QStringLiteral("Kapat"), [this] { accept(); });
    new QShortcut(QKeySequence::Undo, this, guard([this] { undo(); }));
    new QShortcut(QKeySequence::Save, this, guard([this] { save(); }));

    auto *body = new QHBoxLayout;
    layout->addLayout(body, 1);
    auto *scroll = new QScrollArea(this);
    // The canvas reads the report's template by reference, so each edit shows on the next repaint
    // without copying.
    m_canvas = new DesignCanvas(*this, m_report.reportTemplate(), scroll);
    scroll->setWidget(m_canvas);
    body->addWidget(scroll, 3);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("lObjects"));
    body->addWidget(m_list, 1);
    auto *form = new QFormLayout;
    body->addLayout(form, 1);
    m_text = new QLineEdit(this);
    m_format = new QLineEdit(this);
    m_dataSet = new QLineEdit(this);
    auto spin = [this](double max) {
        auto *s = new QDoubleSpinBox(this);
        s->setDecimals(1);
        s->setRange(0, max);
        s->setSingleStep(0.5);
        return s;
    };
    m_left = spin(1000);
    m_top = spin(1000);
    m_width = spin(1000);
    m_height = spin(1000);
    m_fontSize = spin(200);
    m_font = new QFontComboBox(this);
    m_align = new QComboBox(this);
    m_align->addItems({QStringLiteral("Sol"), QStringLiteral("Orta"), QStringLiteral("Sağ")});
    m_bold = new QCheckBox(QStringLiteral("Kalın"), this);
    m_bottom = new QCheckBox(QStringLiteral("Alta yasla"), this);
    m_frame = new QCheckBox(QStringLiteral("Alt çizgi"), this);
    form->addRow(QStringLiteral("Metin"), m_text);
    form->addRow(QStringLiteral("Biçim"), m_format);
    form->addRow(QStringLiteral("Veri kümesi"), m_dataSet);
    form->addRow(QStringLiteral("Sol (mm)"), m_left);
    form->addRow(QStringLiteral("Üst (mm)"), m_top);
    form->addRow(QStringLiteral("Genişlik (mm)"), m_width);
    form->addRow(QStringLiteral("Yükseklik (mm)"), m_height);
    form->addRow(QStringLiteral("Yazı tipi"), m_font);
    form->addRow(QStringLiteral("Punto"), m_fontSize);
    form->addRow(QStringLiteral("Hizalama"), m_align);
    form->addRow(m_bold);
    form->addRow(m_bottom);
    form->addRow(m_frame);
    auto *apply = new QPushButton(QStringLiteral("Uygula"), this);
    apply->setObjectName(QStringLiteral("bApply"));
    connect(apply, &QPushButton::clicked, this, guard([this] { applyEdits(); }));
    form->addRow(apply);

    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        // m_loading is set while refreshList rebuilds the list, so the rows it sets there do not
        // reload the editors a second time. Each row's user data is a point (band, object), with
        // object -1 for a band row.
        if (m_loading || row < 0)
            return;
        const QPoint p = m_list->item(row)->data(Qt::UserRole).toPoint();
        m_band = p.x();
        m_object = p.y();
        loadEditors();
    });
    refreshList();
}

void DesignerDialog::snapshot()
{
    m_undo.push_back(m_report.reportTemplate());
    // Only the latest 50 states are kept; the oldest is dropped first.
    if (m_undo.size() > kUndoDepth)
        m_undo.erase(m_undo.begin());
}

void DesignerDialog::undo()
{
    if (m_undo.empty())
        return;
    m_report.reportTemplate() = m_undo.back();
    m_undo.pop_back();
    // The restored template may not have the selected band or object any more, so the selection is
    // cleared.
    m_band = m_object = -1;
    refreshList();
}

bool DesignerDialog::save()
{
    // An installed template is never written: the user's copy takes its place from now on.
    QString path = platform::templateSavePath(m_report.fileName());
    // An empty path from templateSavePath means the user is asked for a file, and ".fr3" is added
    // when missing.
    if (path.isEmpty()) {
        path = QFileDialog::getSaveFileName(this, QStringLiteral("Rapor şablonunu kaydet"), QString(),
                                            QStringLiteral("Rapor şablonu (*.fr3)"));
        if (path.isEmpty())
            return false;
        if (!path.endsWith(QLatin1String(".fr3"), Qt::CaseInsensitive))
            path += QStringLiteral(".fr3");
    }
    // When saveToFile throws, the file name and m_saved stay as they were, so the template still
    // counts as unsaved.
    m_report.saveToFile(path);
    m_report.setFileName(path);
    m_saved = m_report.reportTemplate();
    return true;
}

void DesignerDialog::done(int result)
{
    // Runs for every way of closing: Close, Escape or the window's own close.
    if (m_report.reportTemplate() != m_saved) {
        const auto answer = ui::Msg::show(QStringLiteral("Rapor şablonundaki değişiklikler kaydedilsin mi?"),
                                          QStringLiteral("Soru"), QMessageBox::Question,
                                          QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        if (answer == QMessageBox::Yes) {
            bool saved = false;
            ui::Application::guarded([&] { saved = save(); });
            // Cancelling the file dialog or a failed save keeps the designer open with the edits
            // intact.
            if (!saved)
                return;
        } else if (answer == QMessageBox::No) {
            // Discarding puts back the last saved template, since edits were made on the report's
            // own template.
            m_report.reportTemplate() = m_saved;
        } else {
            return;
        }
    }
    QDialog::done(result);
}

void DesignerDialog::addBand(BandType type)
{
    snapshot();
    ReportTemplate &t = m_report.reportTemplate();
    Band b;
    b.type = type;
    // The number is the band count plus one, so the third band added gets suffix 3 whatever its
    // type.
    b.name = bandTypeName(type) + QString::number(t.bands.size() + 1);
    b.height = 10;
    // Bands keep print order, so a new band goes after the last one of its kind or before.
    auto pos = std::find_if(t.bands.begin(), t.bands.end(), [type](const Band &x) { return int(x.type) > int(type); });
    const int index = int(pos - t.bands.begin());
    t.bands.insert(pos, b);
    m_band = index;
    m_object = -1;
    refreshList();
}

void DesignerDialog::addText()
{
    ReportTemplate &t = m_report.reportTemplate();
    // Text and lines need a selected band; with none, nothing changes and no undo step is taken.
    if (m_band < 0 || m_band >= int(t.bands.size()))
        return;
    snapshot();
    ReportObject o;
    o.name = QStringLiteral("Memo%1").arg(t.bands[std::size_t(m_band)].objects.size() + 1);
    // Height stays at ReportObject's default; only width, name and text are set here.
    o.width = 30;
    o.text = QStringLiteral("Metin");
    t.bands[std::size_t(m_band)].objects.push_back(o);
    m_object = int(t.bands[std::size_t(m_band)].objects.size()) - 1;
    refreshList();
}

void DesignerDialog::addLine()
{
    ReportTemplate &t = m_report.reportTemplate();
    if (m_band < 0 || m_band >= int(t.bands.size()))
        return;
    snapshot();
    ReportObject o;
    o.kind = ReportObject::Line;
    o.name = QStringLiteral("Line%1").arg(t.bands[std::size_t(m_band)].objects.size() + 1);
    // Full band width and zero height give a horizontal rule across the band.
    o.width = t.bandWidth();
    o.height = 0;
    t.bands[std::size_t(m_band)].objects.push_back(o);
    m_object = int(t.bands[std::size_t(m_band)].objects.size()) - 1;
    refreshList();
}

void DesignerDialog::deleteSelected()
{
    ReportTemplate &t = m_report.reportTemplate();
    if (m_band < 0 || m_band >= int(t.bands.size()))
        return;
    snapshot();
    auto &objects = t.bands[std::size_t(m_band)].objects;
    // A valid object index deletes that object. Otherwise the selected band and all its objects
    // are deleted.
    if (m_object >= 0 && m_object < int(objects.size()))
        objects.erase(objects.begin() + m_object);
    else
        t.bands.erase(t.bands.begin() + m_band);
    m_band = m_object = -1;
    refreshList();
}

void DesignerDialog::select(int band, int object)
{
    m_band = band;
    m_object = object;
    refreshList();
}

void DesignerDialog::applyEdits()
{
    ReportTemplate &t = m_report.reportTemplate();
    if (m_band < 0 || m_band >= int(t.bands.size()))
        return;
    snapshot();
    Band &b = t.bands[std::size_t(m_band)];
    // With only a band selected, just its height and data set are taken from the editors.
    if (m_object < 0) {
        b.height = m_height->value();
        b.dataSet = m_dataSet->text();
    } else if (m_object < int(b.objects.size())) {
        ReportObject &o = b.objects[std::size_t(m_object)];
        o.text = m_text->text();
        o.format = m_format->text();
        o.left = m_left->value();
        o.top = m_top->value();
        o.width = m_width->value();
        o.height = m_height->value();
        // Editors are applied on top of the style the object shows now, whether its own or
        // inherited.
        TextStyle f = o.font.value_or(b.font.value_or(t.font));
        f.family = m_font->currentFont().family();
        f.size = m_fontSize->value();
        f.bold = m_bold->isChecked();
        // An override is stored only when the result differs from what applies now. An object that
        // inherits keeps inheriting while the font editors are left unchanged.
        if (!(o.font && *o.font == f) && !(!o.font && f == b.font.value_or(t.font)))
            o.font = f;
        // The alignment combo's index and the HAlign value are used as the same number here and in
        // loadEditors.
        o.align = HAlign(m_align->currentIndex());
        o.alignBottom = m_bottom->isChecked();
        o.frame = m_frame->isChecked() ? Frame::Bottom : Frame::None;
    }
    refreshList();
}

void DesignerDialog::nudgeSelected(double dx, double dy, double dw, double dh, bool newStep)
{
    ReportTemplate &t = m_report.reportTemplate();
    if (m_band < 0 || m_band >= int(t.bands.size()))
        return;
    auto &objects = t.bands[std::size_t(m_band)].objects;
    if (m_object < 0 || m_object >= int(objects.size()))
        return;
    // A drag passes newStep only on its first move, so the whole drag undoes in one step.
    if (newStep)
        snapshot();
    ReportObject &o = objects[std::size_t(m_object)];
    o.left = std::max(0.0, o.left + dx);
    o.top = std::max(0.0, o.top + dy);
    // Text objects keep at least 1 mm in each direction, lines may shrink to 0. A width of 1.2
    // with dw -0.5 becomes 1.0, not 0.7.
    o.width = std::max(o.kind == ReportObject::Line ? 0.0 : 1.0, o.width + dw);
    o.height = std::max(o.kind == ReportObject::Line ? 0.0 : 1.0, o.height + dh);
    refreshList();
}

void DesignerDialog::refreshList()
{
    // The canvas is resized by hand to its size hint, so the scroll area grows with added bands.
    m_canvas->resize(m_canvas->sizeHint());
    m_canvas->update();
    m_loading = true;
    m_list->clear();
    const ReportTemplate &t = m_report.reportTemplate();
    int current = -1;
    for (std::size_t bi = 0; bi < t.bands.size(); ++bi) {
        const Band &b = t.bands[bi];
        auto *item = new QListWidgetItem(QStringLiteral("%1 (%2 mm)").arg(b.name.isEmpty() ? bandTypeName(b.type) : b.name).arg(b.height));
        item->setData(Qt::UserRole, QPoint(int(bi), -1));
        m_list->addItem(item);
        // current stays -1 when nothing is selected, which leaves no list row current.
        if (int(bi) == m_band && m_object < 0)
            current = m_list->count() - 1;
        for (std::size_t oi = 0; oi < b.objects.size(); ++oi) {
            const ReportObject &o = b.objects[oi];
            auto *child = new QListWidgetItem(QStringLiteral("    %1  %2").arg(o.kind == ReportObject::Line ? QStringLiteral("—") : o.text,
                                                                            QStringLiteral("(%1; %2)").arg(o.left).arg(o.top)));
            child->setData(Qt::UserRole, QPoint(int(bi), int(oi)));
            m_list->addItem(child);
            if (int(bi) == m_band && int(oi) == m_object)
                current = m_list->count() - 1;
        }
    }
    m_list->setCurrentRow(current);
    m_loading = false;
    loadEditors();
}

void DesignerDialog::loadEditors()
{
    const ReportTemplate &t = m_report.reportTemplate();
    if (m_band < 0 || m_band >= int(t.bands.size()))
        return;
    const Band &b = t.bands[std::size_t(m_band)];
    m_dataSet->setText(b.dataSet);
    // For a band, only the height editor and the data set are filled; the object editors keep
    // whatever they showed before.
    if (m_object < 0 || m_object >= int(b.objects.size())) {
        m_height->setValue(b.height);
        return;
    }
    const ReportObject &o = b.objects[std::size_t(m_object)];
    const TextStyle f = o.font.value_or(b.font.value_or(t.font));
    m_text->setText(o.text);
    m_format->setText(o.format);
    m_left->setValue(o.left);
    m_top->setValue(o.top);
    m_width->setValue(o.width);
    m_height->setValue(o.height);
    m_font->setCurrentFont(QFont(f.family));
    m_fontSize->setValue(f.size);
    m_bold->setChecked(f.bold);
    m_align->setCurrentIndex(int(o.align));
    m_bottom->setChecked(o.alignBottom);
    m_frame->setChecked(o.frame != Frame::None);
}

} // namespace rpt
