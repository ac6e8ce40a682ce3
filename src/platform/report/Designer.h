#pragma once

// The report designer: edits a report's template in place and saves it to the report's file.

#include "platform/report/Template.h"

#include <QDialog>

#include <vector>

class QListWidget;
class QLineEdit;
class QDoubleSpinBox;
class QComboBox;
class QCheckBox;
class QFontComboBox;

namespace rpt {

class Report;

// The designer over the report's template, modal. Closing it with changes not saved asks:
// save, discard (the template goes back to what was last saved) or stay.
void design(Report &report, QWidget *parent = nullptr);

class DesignerDialog : public QDialog {
    Q_OBJECT
public:
    explicit DesignerDialog(Report &report, QWidget *parent = nullptr);

    // Writes the template to the report's file, or asks for one when it has none. False when the
    // user gave no file.
    bool save();
    void undo();
    void addBand(BandType type);
    void addText();
    void addLine();
    void deleteSelected();
    void select(int band, int object);  // object -1: the band itself
    // Applies the editors to the selected object (one undo step).
    void applyEdits();
    int selectedBand() const { return m_band; }
    int selectedObject() const { return m_object; }
    // Moves and resizes the selected object by millimetres; a new step starts an undo step,
    // the moves of one mouse drag make one.
    void nudgeSelected(double dx, double dy, double dw, double dh, bool newStep);
    QWidget *canvas() const { return m_canvas; }

    // However the window closes; stays open when the user chooses to, or a save fails.
    void done(int result) override;

private:
    void snapshot();
    void refreshList();
    void loadEditors();
    Report &m_report;
    ReportTemplate m_saved;  // as the file holds it
    std::vector<ReportTemplate> m_undo;
    int m_band = -1, m_object = -1;
    QWidget *m_canvas;
    QListWidget *m_list;
    QLineEdit *m_text, *m_format, *m_dataSet;
    QDoubleSpinBox *m_left, *m_top, *m_width, *m_height, *m_fontSize;
    QComboBox *m_align;
    QFontComboBox *m_font;
    QCheckBox *m_bold, *m_bottom, *m_frame;
    bool m_loading = false;
};

} // namespace rpt
