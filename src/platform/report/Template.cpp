/*
 * Turns report templates into XML and back. writeTemplate writes one page element with the paper,
 * margins and default font, then each band with its objects. readTemplate hands the bytes to a
 * Reader, which walks the same elements in document order and throws ReportError, with the source
 * name and position, on a structural error, an unknown band type, a number that does not parse or
 * a font it cannot read. The writer leaves out attributes that hold their default values, and the
 * reader fills those same defaults back in, so a written template reads back as it was.
 */
#include "platform/report/Template.h"

#include <algorithm>

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <array>

namespace rpt {

namespace {

// Shared by readBand and bandTypeName, so that reading and writing use the same band names.
constexpr std::array<std::pair<BandType, const char *>, 6> kBandNames{{
    {BandType::ReportTitle, "ReportTitle"},
    {BandType::PageHeader, "PageHeader"},
    {BandType::ColumnHeader, "ColumnHeader"},
    {BandType::MasterData, "MasterData"},
    {BandType::ReportSummary, "ReportSummary"},
    {BandType::PageFooter, "PageFooter"},
}};

// Up to 10 significant digits with no trailing zeros: 210 gives "210", 12.5 gives "12.5",
// 1234567.891234 gives "1234567.891".
QString num(double v) { return QString::number(v, 'g', 10); }

// Family, size, then the style flags that are set, joined by commas: Arial at 9.5 in bold gives
// "Arial,9.5,bold".
QString fontText(const TextStyle &f)
{
    QStringList parts{f.family, num(f.size)};
    if (f.bold)
        parts << QStringLiteral("bold");
    if (f.italic)
        parts << QStringLiteral("italic");
    if (f.underline)
        parts << QStringLiteral("underline");
    return parts.join(QLatin1Char(','));
}

// Gives nothing when the size is missing, does not parse, or is zero or less. Words after the size
// other than the three flags are ignored, so "Arial, 10, bold, shadow" reads as Arial 10 bold.
std::optional<TextStyle> parseFont(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() < 2)
        return std::nullopt;
    TextStyle f;
    f.family = parts[0].trimmed();
    bool ok = false;
    f.size = parts[1].trimmed().toDouble(&ok);
    if (!ok || f.size <= 0)
        return std::nullopt;
    for (int i = 2; i < parts.size(); ++i) {
        const QString s = parts[i].trimmed();
        f.bold |= s == QLatin1String("bold");
        f.italic |= s == QLatin1String("italic");
        f.underline |= s == QLatin1String("underline");
    }
    return f;
}

const char *alignName(HAlign a)
{
    return a == HAlign::Right ? "right" : a == HAlign::Center ? "center" : "left";
}

const char *frameName(Frame f)
{
    return f == Frame::Bottom ? "bottom" : f == Frame::All ? "all" : "none";
}

class Reader {
public:
    Reader(const QByteArray &xml, const QString &source) : r(xml), source(source) {}

    ReportTemplate read()
    {
        ReportTemplate t;
        // The first element must be <report>; an empty document fails here.
        if (!r.readNextStartElement())
            fail(QStringLiteral("boş belge"));
        if (r.name() != QLatin1String("report"))
            fail(QStringLiteral("<report> bekleniyordu"));
        // A second <page> overwrites what the first one set; bands are added in file order, which
        // is the order they are written back in.
        while (r.readNextStartElement()) {
            if (r.name() == QLatin1String("page"))
                readPage(t);
            else if (r.name() == QLatin1String("band"))
                t.bands.push_back(readBand());
            else
                r.skipCurrentElement();
        }
        // readNextStartElement also stops at a parse error, so only this check tells a broken file
        // from a complete one; the reader's own message goes into the details.
        check();
        return t;
    }

private:
    QXmlStreamReader r;
    QString source;

    // `detail`: the XML reader's own words, for the error box's details.
    [[noreturn]] void fail(const QString &why, const QString &detail = {})
    {
        // The position is where the reader is at the moment of failure, which for an attribute
        // error is the element that holds it.
        throw ReportError(QStringLiteral("Rapor şablonu okunamadı: %1, satır %2, sütun %3: %4; şablonu programla "
                                         "gelen asıl dosyayla değiştirin.")
                              .arg(source)
                              .arg(r.lineNumber())
                              .arg(r.columnNumber())
                              .arg(why),
                          detail);
    }
    void check()
    {
        if (r.hasError())
            fail(QStringLiteral("XML yapısı bozuk"), r.errorString());
    }

    // A missing attribute and an empty one both give the fallback; anything else must parse as a
    // number, or the template fails.
    double number(const char *name, double fallback)
    {
        const QStringView v = r.attributes().value(QLatin1String(name));
        if (v.isEmpty())
            return fallback;
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok)
            fail(QStringLiteral("\"%1\" bir sayı değil: %2").arg(QLatin1String(name), v.toString()));
        return d;
    }
    // A missing attribute gives an empty string.
    QString text(const char *name) { return r.attributes().value(QLatin1String(name)).toString(); }
    // No font attribute means no font of its own, so the band or object falls back to the next
    // font up; a font that is present but cannot be parsed fails rather than being ignored.
    std::optional<TextStyle> font()
    {
        const QString f = text("font");
        if (f.isEmpty())
            return std::nullopt;
        auto parsed = parseFont(f);
        if (!parsed)
            fail(QStringLiteral("yazı tipi okunamadı: %1").arg(f));
        return parsed;
    }

    void readPage(ReportTemplate &t)
    {
        // The paper name changes only when the attribute is present. Orientation, however, is
        // always set: anything other than "landscape", including a missing attribute, means
        // portrait.
        if (r.attributes().hasAttribute(QLatin1String("paper")))
            t.paperName = text("paper");
        t.paperWidth = number("width", t.paperWidth);
        t.paperHeight = number("height", t.paperHeight);
        t.landscape = text("orientation") == QLatin1String("landscape");
        t.marginLeft = number("left", t.marginLeft);
        t.marginTop = number("top", t.marginTop);
        t.marginRight = number("right", t.marginRight);
        t.marginBottom = number("bottom", t.marginBottom);
        if (auto f = font())
            t.font = *f;
        // Any children of <page> are ignored.
        r.skipCurrentElement();
    }

    Band readBand()
    {
        Band b;
        const QString type = text("type");
        bool known = false;
        // Every name is compared, not just up to the first match; the names are distinct, so at
        // most one matches.
        for (const auto &[bt, name] : kBandNames)
            if (type == QLatin1String(name)) {
                b.type = bt;
                known = true;
            }
        if (!known)
            fail(QStringLiteral("bilinmeyen bant türü: %1").arg(type));
        b.name = text("name");
        b.height = number("height", b.height);
        b.dataSet = text("dataset");
        b.font = font();
        // Truncated to int, then at least 1: "0" gives 1 and "2.7" gives 2.
        b.columns = std::max(1, int(number("columns", 1)));
        b.columnGap = number("columngap", 0);
        // Reads child elements up to the band's end tag; unknown children are skipped together
        // with their content.
        while (r.readNextStartElement()) {
            if (r.name() == QLatin1String("text"))
                b.objects.push_back(readObject(ReportObject::Text));
            else if (r.name() == QLatin1String("line"))
                b.objects.push_back(readObject(ReportObject::Line));
            else if (r.name() == QLatin1String("barcode"))
                b.objects.push_back(readObject(ReportObject::Barcode));
            else
                r.skipCurrentElement();
        }
        return b;
    }

    ReportObject readObject(ReportObject::Kind kind)
    {
        ReportObject o;
        o.kind = kind;
        o.name = text("name");
        o.left = number("left", 0);
        o.top = number("top", 0);
        o.width = number("width", 0);
        // A text or barcode without a height is 5 mm high, and a line without one is horizontal.
        o.height = number("height", kind == ReportObject::Line ? 0 : 5);
        o.text = text("text");
        o.font = font();
        const QString a = text("align");
        // Any value other than "right" or "center" is left, and any frame other than "bottom" or
        // "all" is none, so unknown words fall back to the defaults instead of failing.
        o.align = a == QLatin1String("right") ? HAlign::Right : a == QLatin1String("center") ? HAlign::Center : HAlign::Left;
        o.alignBottom = text("valign") == QLatin1String("bottom");
        o.format = text("format");
        const QString f = text("frame");
        o.frame = f == QLatin1String("bottom") ? Frame::Bottom : f == QLatin1String("all") ? Frame::All : Frame::None;
        o.lineWidth = number("linewidth", o.lineWidth);
        // Moves past the object's end tag, so the band's loop goes on with the next sibling.
        r.skipCurrentElement();
        return o;
    }
};

} // namespace

// Gives the first band of that type, or nullptr when the template has none.
const Band *ReportTemplate::band(BandType type) const
{
    for (const Band &b : bands)
        if (b.type == type)
            return &b;
    return nullptr;
}

QString bandTypeName(BandType type)
{
    for (const auto &[bt, name] : kBandNames)
        if (bt == type)
            return QString::fromLatin1(name);
    return {};
}

QByteArray writeTemplate(const ReportTemplate &t)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("report"));
    w.writeAttribute(QStringLiteral("format"), QStringLiteral("dorvika-report"));
    w.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));

    // The page attributes are always written, even when they hold their defaults, so on reading
    // they overwrite whatever the reader started from.
    w.writeEmptyElement(QStringLiteral("page"));
    w.writeAttribute(QStringLiteral("paper"), t.paperName);
    w.writeAttribute(QStringLiteral("width"), num(t.paperWidth));
    w.writeAttribute(QStringLiteral("height"), num(t.paperHeight));
    w.writeAttribute(QStringLiteral("orientation"), t.landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
    w.writeAttribute(QStringLiteral("left"), num(t.marginLeft));
    w.writeAttribute(QStringLiteral("top"), num(t.marginTop));
    w.writeAttribute(QStringLiteral("right"), num(t.marginRight));
    w.writeAttribute(QStringLiteral("bottom"), num(t.marginBottom));
    w.writeAttribute(QStringLiteral("font"), fontText(t.font));

    for (const Band &b : t.bands) {
        w.writeStartElement(QStringLiteral("band"));
        w.writeAttribute(QStringLiteral("type"), bandTypeName(b.type));
        if (!b.name.isEmpty())
            w.writeAttribute(QStringLiteral("name"), b.name);
        w.writeAttribute(QStringLiteral("height"), num(b.height));
        if (!b.dataSet.isEmpty())
            w.writeAttribute(QStringLiteral("dataset"), b.dataSet);
        if (b.font)
            w.writeAttribute(QStringLiteral("font"), fontText(*b.font));
        // Columns and gap are written only for more than one column; on reading, a missing
        // attribute gives 1 column and a gap of 0.
        if (b.columns > 1) {
            w.writeAttribute(QStringLiteral("columns"), QString::number(b.columns));
            w.writeAttribute(QStringLiteral("columngap"), num(b.columnGap));
        }
        for (const ReportObject &o : b.objects) {
            w.writeEmptyElement(o.kind == ReportObject::Line      ? QStringLiteral("line")
                                : o.kind == ReportObject::Barcode ? QStringLiteral("barcode")
                                                                  : QStringLiteral("text"));
            if (!o.name.isEmpty())
                w.writeAttribute(QStringLiteral("name"), o.name);
            w.writeAttribute(QStringLiteral("left"), num(o.left));
            w.writeAttribute(QStringLiteral("top"), num(o.top));
            w.writeAttribute(QStringLiteral("width"), num(o.width));
            w.writeAttribute(QStringLiteral("height"), num(o.height));
            // A barcode keeps only its text and font; alignment, format and frame are written for
            // text objects alone.
            if (o.kind == ReportObject::Barcode) {
                w.writeAttribute(QStringLiteral("text"), o.text);
                if (o.font)
                    w.writeAttribute(QStringLiteral("font"), fontText(*o.font));
            }
            if (o.kind == ReportObject::Text) {
                w.writeAttribute(QStringLiteral("text"), o.text);
                if (o.font)
                    w.writeAttribute(QStringLiteral("font"), fontText(*o.font));
                if (o.align != HAlign::Left)
                    w.writeAttribute(QStringLiteral("align"), QLatin1String(alignName(o.align)));
                if (o.alignBottom)
                    w.writeAttribute(QStringLiteral("valign"), QStringLiteral("bottom"));
                if (!o.format.isEmpty())
                    w.writeAttribute(QStringLiteral("format"), o.format);
                if (o.frame != Frame::None)
                    w.writeAttribute(QStringLiteral("frame"), QLatin1String(frameName(o.frame)));
            }
            // The line width is written only where something draws it: a line, or an object with a
            // frame.
            if (o.kind == ReportObject::Line || o.frame != Frame::None)
                w.writeAttribute(QStringLiteral("linewidth"), num(o.lineWidth));
        }
        // Closes the band; the last writeEndElement below closes <report>.
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

// Throws ReportError for any template it cannot read; it never returns a partial template.
ReportTemplate readTemplate(const QByteArray &xml, const QString &sourceName)
{
    return Reader(xml, sourceName).read();
}

} // namespace rpt
