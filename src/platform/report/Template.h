#pragma once

// A report template: the page, its bands and the objects on them. Positions and sizes are in
// millimetres from the band's top left corner (inside the page margins).

#include "platform/UserError.h"

#include <QString>

#include <optional>
#include <stdexcept>
#include <vector>

class QIODevice;

namespace rpt {

// A template file could not be read; the text names the file and the place.
// The detail keeps a library's own words.
class ReportError : public platform::UserError {
public:
    using platform::UserError::UserError;
    QString text() const { return message(); }
};

struct TextStyle {
    QString family = QStringLiteral("Arial");
    double size = 10;  // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const TextStyle &) const = default;
};

enum class BandType { ReportTitle, PageHeader, ColumnHeader, MasterData, ReportSummary, PageFooter };
enum class HAlign : quint8 { Left, Center, Right };
enum class Frame : quint8 { None, Bottom, All };

struct ReportObject {
    // Barcode: its text gives the code, drawn as bars over the object with the code printed
    // under them in the object's font (see barcode::drawBarcode); an empty code draws nothing.
    enum Kind { Text, Line, Barcode };
    Kind kind = Text;
    QString name;
    double left = 0, top = 0, width = 0, height = 5;
    // Text: literal text with embedded expressions in square brackets.
    QString text;
    std::optional<TextStyle> font;  // unset: the band's, else the page's
    HAlign align = HAlign::Left;
    bool alignBottom = false;
    QString format;  // "%2.2f", "%2.2n"; applies to the numbers the expressions give
    Frame frame = Frame::None;
    double lineWidth = 0.2;  // mm, for lines and frames
    bool operator==(const ReportObject &) const = default;
};

struct Band {
    BandType type = BandType::MasterData;
    QString name;
    double height = 5;
    QString dataSet;  // master data: the report dataset it runs over
    std::optional<TextStyle> font;
    std::vector<ReportObject> objects;
    // Master data: rows side by side, `columns` across the band's width with `columnGap` mm
    // between them (labels on a sheet); the objects are placed within one column.
    int columns = 1;
    double columnGap = 0;
    bool operator==(const Band &) const = default;
};

struct ReportTemplate {
    QString paperName = QStringLiteral("A4");
    double paperWidth = 210, paperHeight = 297;  // portrait measures; landscape swaps them
    bool landscape = false;
    double marginLeft = 10, marginTop = 10, marginRight = 10, marginBottom = 10;
    TextStyle font;  // Arial 10
    std::vector<Band> bands;
    bool operator==(const ReportTemplate &) const = default;

    double pageWidth() const { return landscape ? paperHeight : paperWidth; }
    double pageHeight() const { return landscape ? paperWidth : paperHeight; }
    double bandWidth() const { return pageWidth() - marginLeft - marginRight; }
    bool isEmpty() const { return bands.empty(); }
    const Band *band(BandType type) const;
};

QString bandTypeName(BandType type);

// What the designer gives a new page, and the file kind it saves.
struct DesignerSettings {
    TextStyle defaultFont;                                   // Arial 10
    QString paperName = QStringLiteral("A4");
    double paperWidth = 210, paperHeight = 297;
    bool landscape = false;
    double margin = 10;
    QString extension = QStringLiteral("fr3");
    ReportTemplate newTemplate() const
    {
        ReportTemplate t;
        t.paperName = paperName;
        t.paperWidth = paperWidth;
        t.paperHeight = paperHeight;
        t.landscape = landscape;
        t.marginLeft = t.marginTop = t.marginRight = t.marginBottom = margin;
        t.font = defaultFont;
        return t;
    }
};

// The file format (UTF-8 XML, extension fr3):
//   <report format="dorvika-report" version="1">
//     <page paper="A4" width="210" height="297" orientation="portrait|landscape"
//           left="10" top="10" right="10" bottom="10" font="Arial,10"/>
//     <band type="ReportTitle|PageHeader|ColumnHeader|MasterData|ReportSummary|PageFooter"
//           name=".." height="13" dataset="Q_Hareket" font="Tahoma,10,bold" columns="3" columngap="2">
//       <text left=".." top=".." width=".." height=".." text="Tarih :[Q_Baslik.&quot;TARIH&quot;]"
//             font="Tahoma,10,bold" align="left|center|right" valign="bottom" format="%2.2f"
//             frame="bottom|all" linewidth="0.2"/>
//       <line left=".." top=".." width=".." height="0" linewidth="0.2"/>
//       <barcode left=".." top=".." width=".." height=".." text="[Q_Etiket.&quot;BARKOD&quot;]" font="Arial,7"/>
//     </band>
//   </report>
// Measures are millimetres; width and height of the page are its portrait measures. A font is
// "family,points" followed by any of bold, italic, underline; a missing font is the band's, then
// the page's. Unknown elements and attributes are skipped, so a program reads a newer file as far
// as it understands it.
QByteArray writeTemplate(const ReportTemplate &t);
// Throws ReportError naming `sourceName`, the line and the column when the text is not a template.
ReportTemplate readTemplate(const QByteArray &xml, const QString &sourceName);

} // namespace rpt
