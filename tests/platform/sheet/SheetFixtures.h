/*
 * Helpers that build spreadsheet files for the tests by running external tools and failing the
 * current test when a tool fails. run starts a process and waits for it, and convert passes a file
 * through headless LibreOffice using run. makeWorkbook writes the rows as JSON next to the target
 * and has a Python script turn them into .xlsx or .xls; for .ods it first makes an .xlsx and
 * converts that. craft writes small zip packages by hand, one per named case. makeWorkbook
 * overwrites fixture.json in the target's directory on each call, so every call leaves that file
 * behind.
 */
#pragma once

// Workbooks made at run time with Debian's tools: openpyxl for .xlsx, xlwt for .xls, and
// LibreOffice (headless, a private profile, bounded in time) for .ods and for reading back what
// the program wrote.

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QVariant>

namespace fixtures {

// A cell: a QString, a double, a QDate, or invalid for an empty cell.
using Rows = QList<QVariantList>;

// Merging the channels makes the failure message carry both stdout and stderr. A failure is
// recorded as nonfatal and false is returned, so the caller decides whether to stop.
inline bool run(const QString &program, const QStringList &args, int timeoutMs = 120000)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    // On timeout the process is killed and then waited for, so it is reaped before the QProcess is
    // destroyed.
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        ADD_FAILURE() << program.toStdString() << " did not finish in time";
        return false;
    }
    // A crash ends with CrashExit, and its exit code may still read 0, so both checks are needed.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << p.readAll().toStdString();
        return false;
    }
    return true;
}

// Converts with LibreOffice into `format` ("ods", "csv:..."), next to the source; the new path.
inline QString convert(const QString &source, const QString &format, const QString &extension)
{
    // One private LibreOffice profile, made on the first call, is shared by every conversion in
    // the test process. UserInstallation takes a URL, hence fromLocalFile.
    static QTemporaryDir profile;
    const QFileInfo in(source);
    const bool ok = run(QStringLiteral("soffice"),
                        {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString(),
                         QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--convert-to"),
                         format, QStringLiteral("--outdir"), in.absolutePath(), in.absoluteFilePath()},
                        180000);
    // The output name comes from the source's directory and complete base name. For example,
    // /t/ods-source.xlsx with extension "ods" gives /t/ods-source.ods. An empty string means the
    // conversion failed.
    return ok ? in.absolutePath() + QLatin1Char('/') + in.completeBaseName() + QLatin1Char('.') + extension : QString();
}

// Writes the rows into `path` as "xlsx", "xls" or "ods" (the last through LibreOffice). The
// file's extension is the caller's: the program must not go by it.
inline void makeWorkbook(const QString &path, const QString &format, const Rows &rows)
{
    // Each row becomes a JSON array. An invalid cell becomes null, which the script skips. A QDate
    // becomes {"date": "2026-12-13"}, and any other value goes through fromVariant.
    QJsonArray data;
    for (const QVariantList &row : rows) {
        QJsonArray r;
        for (const QVariant &v : row) {
            if (!v.isValid())
                r.append(QJsonValue());
            else if (v.typeId() == QMetaType::QDate)
                r.append(QJsonObject{{QStringLiteral("date"), v.toDate().toString(Qt::ISODate)}});
            else
                r.append(QJsonValue::fromVariant(v));
        }
        data.append(r);
    }
    // The recursive .ods call runs in the same directory, so it rewrites this file with the same
    // rows.
    const QString dir = QFileInfo(path).absolutePath();
    const QString json = dir + QStringLiteral("/fixture.json");
    QFile f(json);
    // ASSERT in a void helper returns from makeWorkbook only; the calling test goes on after the
    // failure is recorded.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QJsonDocument(data).toJson());
    f.close();

    // The script turns date objects into datetimes shown day.month.year. It turns whole floats
    // into ints, so 30.0 is written as 30 while 12.5 stays fractional. openpyxl counts rows and
    // columns from 1 and xlwt from 0, which is why the two enumerate calls start differently.
    static const char *script = R"(
import datetime, json, sys
fmt, out, rows = sys.argv[1], sys.argv[2], json.load(open(sys.argv[3]))
def value(v):
    if isinstance(v, dict):
        return datetime.datetime.strptime(v['date'], '%Y-%m-%d')
    if isinstance(v, float) and v.is_integer():
        return int(v)
    return v
if fmt == 'xlsx':
    import openpyxl
    wb = openpyxl.Workbook()
    ws = wb.active
    for r, row in enumerate(rows, 1):
        for c, v in enumerate(row, 1):
            if v is not None:
                cell = ws.cell(r, c, value(v))
                if isinstance(v, dict):
                    cell.number_format = 'dd.mm.yyyy'
    wb.save(out)
else:
    import xlwt
    wb = xlwt.Workbook()
    ws = wb.add_sheet('Sayfa1')
    dates = xlwt.easyxf(num_format_str='DD.MM.YYYY')
    for r, row in enumerate(rows):
        for c, v in enumerate(row):
            if isinstance(v, dict):
                ws.write(r, c, value(v), dates)
            elif v is not None:
                ws.write(r, c, value(v))
    wb.save(out)
)";
    // The .ods is converted from an .xlsx built from the same rows and then moved onto path. The
    // old file is removed first because QFile::rename does not replace an existing file.
    if (format == QLatin1String("ods")) {
        const QString xlsx = dir + QStringLiteral("/ods-source.xlsx");
        makeWorkbook(xlsx, QStringLiteral("xlsx"), rows);
        const QString ods = convert(xlsx, QStringLiteral("ods"), QStringLiteral("ods"));
        ASSERT_FALSE(ods.isEmpty());
        QFile::remove(path);
        ASSERT_TRUE(QFile::rename(ods, path));
        return;
    }
    // The script is passed with -c, and format, path and json become sys.argv[1] to sys.argv[3].
    ASSERT_TRUE(run(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(script), format, path, json}));
}

} // namespace fixtures

namespace fixtures {

// Small crafted workbooks, written by Python's zipfile: each case is one hand-made package whose
// parts claim what a damaged or hostile file claims (see the script for the cases).
inline void craft(const QString &path, const QString &kind)
{
    // Each kind writes one package; an unknown kind exits nonzero, so run reports it. In
    // "inflated", each comment is 4 + 1017 + 3 = 1024 bytes, repeated 320 << 10 = 327680 times,
    // which is about 320 MiB inflated at compression level 1. "endless-run" puts 16 << 20 digits
    // in a single value. The .ods mimetype entry is written first and stored uncompressed. In
    // "ods-small", rows 2 and 3 repeat, and 1048573 empty rows bring the total to exactly 1048576.
    static const char *script = R"PY(
import sys, zipfile
kind, out = sys.argv[1], sys.argv[2]
CT = '<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>'
WB = ('<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
      'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
      '<sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>')
RELS = ('<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Target="worksheets/sheet1.xml"/></Relationships>')
def xlsx(sheet):
    with zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED, compresslevel=1) as z:
        z.writestr('[Content_Types].xml', CT)
        z.writestr('xl/workbook.xml', WB)
        z.writestr('xl/_rels/workbook.xml.rels', RELS)
        z.writestr('xl/worksheets/sheet1.xml', sheet)
def cells(rows):
    return ('<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>'
            + rows + '</sheetData></worksheet>')
def ods(table):
    with zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED) as z:
        z.writestr('mimetype', 'application/vnd.oasis.opendocument.spreadsheet', zipfile.ZIP_STORED)
        z.writestr('content.xml',
            '<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
            'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
            'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"><office:body><office:spreadsheet>'
            '<table:table table:name="S">' + table + '</table:table></office:spreadsheet></office:body>'
            '</office:document-content>')
ONE = '<table:table-cell office:value-type="float" office:value="1"><text:p>1</text:p></table:table-cell>'
if kind == 'row-100000000':
    xlsx(cells('<row r="100000000"><c r="A100000000"><v>1</v></c></row>'))
elif kind == 'row-2147483647':
    xlsx(cells('<row r="2147483647"><c r="A2147483647"><v>1</v></c></row>'))
elif kind == 'row-1048577':
    xlsx(cells('<row r="1"><c r="A1"><v>1</v></c></row><row r="1048577"><c r="A1048577"><v>1</v></c></row>'))
elif kind == 'column-ZZZZZZ':
    xlsx(cells('<row r="1"><c r="ZZZZZZ1"><v>1</v></c></row>'))
elif kind == 'broken-xml':
    xlsx(cells('<row r="1"><c r="A1"><v>1</v></row>'))
elif kind == 'last-cell':
    xlsx(cells('<row r="1048576"><c r="XFD1048576"><v>7</v></c></row>'))
elif kind == 'inflated':
    # Many short elements: no long run, only a package that inflates past any sane sheet.
    xlsx(cells('<row r="1"><c r="A1"><v>1</v></c></row>' + ('<!--' + ' ' * 1017 + '-->') * (320 << 10)))
elif kind == 'endless-run':
    xlsx(cells('<row r="1"><c r="A1"><v>' + '7' * (16 << 20) + '</v></c></row>'))
elif kind == 'ods-repeats':
    ods('<table:table-row table:number-rows-repeated="1048576">'
        '<table:table-cell table:number-columns-repeated="16384" office:value-type="float" office:value="1">'
        '<text:p>1</text:p></table:table-cell></table:table-row>')
elif kind == 'ods-rows-past-end':
    ods('<table:table-row>' + ONE + '</table:table-row>'
        '<table:table-row table:number-rows-repeated="1048576">' + ONE + '</table:table-row>')
elif kind == 'ods-columns-past-end':
    ods('<table:table-row><table:table-cell table:number-columns-repeated="16384"/>' + ONE + '</table:table-row>')
elif kind == 'ods-spaces':
    ods('<table:table-row><table:table-cell office:value-type="string"><text:p>a<text:s text:c="2000000000"/>'
        '</text:p></table:table-cell></table:table-row>')
elif kind == 'ods-small':
    ods('<table:table-row><table:table-cell office:value-type="string"><text:p>KOD</text:p></table:table-cell>'
        '<table:table-cell office:value-type="string"><text:p>AD</text:p></table:table-cell></table:table-row>'
        '<table:table-row table:number-rows-repeated="2">' + ONE + '<table:table-cell office:value-type="string">'
        '<text:p>Çay<text:s text:c="2"/>1</text:p></table:table-cell></table:table-row>'
        '<table:table-row table:number-rows-repeated="1048573"><table:table-cell table:number-columns-repeated="1024"/>'
        '</table:table-row>')
else:
    sys.exit('unknown case ' + kind)
)PY";
    // kind and path become sys.argv[1] and sys.argv[2] for the script.
    ASSERT_TRUE(run(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(script), kind, path}));
}

} // namespace fixtures
