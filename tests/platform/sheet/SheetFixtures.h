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

inline bool run(const QString &program, const QStringList &args, int timeoutMs = 120000)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        ADD_FAILURE() << program.toStdString() << " did not finish in time";
        return false;
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << p.readAll().toStdString();
        return false;
    }
    return true;
}

// Converts with LibreOffice into `format` ("ods", "csv:..."), next to the source; the new path.
inline QString convert(const QString &source, const QString &format, const QString &extension)
{
    static QTemporaryDir profile;
    const QFileInfo in(source);
    const bool ok = run(QStringLiteral("soffice"),
                        {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString(),
                         QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--convert-to"),
                         format, QStringLiteral("--outdir"), in.absolutePath(), in.absoluteFilePath()},
                        180000);
    return ok ? in.absolutePath() + QLatin1Char('/') + in.completeBaseName() + QLatin1Char('.') + extension : QString();
}

// Writes the rows into `path` as "xlsx", "xls" or "ods" (the last through LibreOffice). The
// file's extension is the caller's: the program must not go by it.
inline void makeWorkbook(const QString &path, const QString &format, const Rows &rows)
{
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
    const QString dir = QFileInfo(path).absolutePath();
    const QString json = dir + QStringLiteral("/fixture.json");
    QFile f(json);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QJsonDocument(data).toJson());
    f.close();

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
    if (format == QLatin1String("ods")) {
        const QString xlsx = dir + QStringLiteral("/ods-source.xlsx");
        makeWorkbook(xlsx, QStringLiteral("xlsx"), rows);
        const QString ods = convert(xlsx, QStringLiteral("ods"), QStringLiteral("ods"));
        ASSERT_FALSE(ods.isEmpty());
        QFile::remove(path);
        ASSERT_TRUE(QFile::rename(ods, path));
        return;
    }
    ASSERT_TRUE(run(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(script), format, path, json}));
}

} // namespace fixtures
