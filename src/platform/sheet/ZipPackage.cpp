#include "platform/sheet/Readers.h"

#include <QFile>
#include <QIODevice>

#include <minizip/unzip.h>

namespace sheet::detail {

namespace {

// The current part of an open package, read as it is inflated.
class PartDevice : public QIODevice {
public:
    PartDevice(unzFile zip, QString path, QString name) : m_zip(zip), m_path(std::move(path)), m_name(std::move(name))
    {
        QIODevice::open(QIODevice::ReadOnly);
    }
    ~PartDevice() override { unzCloseCurrentFile(m_zip); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const int n = unzReadCurrentFile(m_zip, data, unsigned(std::min<qint64>(maxSize, 1 << 20)));
        if (n < 0) {
            setErrorString(QStringLiteral("%1: bozuk sıkıştırılmış veri").arg(m_name));
            return -1;
        }
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    unzFile m_zip;
    QString m_path;
    QString m_name;
};

} // namespace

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
    if (unzOpenCurrentFile(m_zip) != UNZ_OK)
        damaged(m_path, name);
    return std::make_unique<PartDevice>(m_zip, m_path, name);
}

} // namespace sheet::detail
