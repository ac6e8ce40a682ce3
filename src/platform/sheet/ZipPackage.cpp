#include "platform/sheet/Readers.h"

#include <QFile>
#include <QIODevice>

#include <minizip/unzip.h>

#include <cstring>

namespace sheet::detail {

namespace {

// The longest run of bytes without a '<' a part may hold: no cell text or attribute of a sane
// file comes near it, and the XML reader would otherwise hold the whole run in memory.
constexpr qint64 kMaxRun = 4 << 20;

// The current part of an open package, read as it is inflated. It ends early (and the package
// says so) when the package inflates past its limit or the part holds an endless run.
class PartDevice : public QIODevice {
public:
    PartDevice(unzFile zip, QString name, qint64 &inflated, bool &tooLarge)
        : m_zip(zip), m_name(std::move(name)), m_inflated(inflated), m_tooLarge(tooLarge)
    {
        QIODevice::open(QIODevice::ReadOnly);
    }
    ~PartDevice() override { unzCloseCurrentFile(m_zip); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (m_tooLarge)
            return -1;
        const int n = unzReadCurrentFile(m_zip, data, unsigned(std::min<qint64>(maxSize, 1 << 20)));
        if (n < 0) {
            setErrorString(QStringLiteral("%1: bozuk sıkıştırılmış veri").arg(m_name));
            return -1;
        }
        m_inflated += n;
        for (const char *p = data, *end = data + n; p < end;) {
            const char *lt = static_cast<const char *>(memchr(p, '<', size_t(end - p)));
            m_run = lt ? 0 : m_run + (end - p);
            p = lt ? lt + 1 : end;
        }
        if (m_inflated > kMaxInflated || m_run > kMaxRun) {
            m_tooLarge = true;
            return -1;
        }
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    unzFile m_zip;
    QString m_name;
    qint64 &m_inflated;
    bool &m_tooLarge;
    qint64 m_run = 0;
};

} // namespace

qint64 partSize(QIODevice *part)
{
    return part ? part->property("partSize").toLongLong() : 0;
}

ZipPackage::ZipPackage(const QString &path) : m_path(path), m_zip(unzOpen64(QFile::encodeName(path).constData()))
{
    if (!m_zip)
        damaged(path);
}

ZipPackage::~ZipPackage()
{
    unzClose(m_zip);
}

bool ZipPackage::has(const QString &name)
{
    return unzLocateFile(m_zip, name.toUtf8().constData(), 1) == UNZ_OK;
}

std::unique_ptr<QIODevice> ZipPackage::open(const QString &name, bool required)
{
    if (!has(name)) {
        if (required)
            damaged(m_path, name);
        return nullptr;
    }
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK
        || unzOpenCurrentFile(m_zip) != UNZ_OK)
        damaged(m_path, name);
    auto part = std::make_unique<PartDevice>(m_zip, name, m_inflated, m_tooLarge);
    part->setProperty("partSize", qint64(info.uncompressed_size));
    return part;
}

void ZipPackage::check(const QXmlStreamReader &x)
{
    if (m_tooLarge)
        tooBig(m_path);
    if (x.hasError())
        damaged(m_path, QStringLiteral("XML yapısı bozuk"), x.errorString());
}

} // namespace sheet::detail
