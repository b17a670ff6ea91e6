/*
 * Loads a firmware image into shared memory and answers questions about it without touching the
 * disk again. The constructor first runs checkFile, which validates the header and leaves the file
 * positioned behind it, then reads the compatibility entries, the versions, the trailer and the
 * blocks in that order. A failure at any step stores an error text and returns before blocks or
 * hardware are stored. isFirmwareFile runs the same header check but loads nothing.
 */
#include "FirmwareFile.h"

#include "Commands.h"
#include "DeviceInfo.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSharedData>
#include <QtCore/QVector>
#include <QtCore/QtEndian>
#include <cstring>

namespace {

constexpr char Magic[] = "BOOT_FILE"; // compared with its terminating zero
constexpr int MagicSize = sizeof Magic;
constexpr int HeaderSize = 26;
constexpr int EntrySize = 2;
constexpr int TrailerSize = 2; // between the versions and the blocks, not interpreted
constexpr int MaxCompatibleCount = 20;
constexpr quint16 BaseVersion = 0x1000;

struct Header
{
    quint16 blockCount = 0;
    quint16 blockSize = 0;
    HardwareId hardwareTemplate;
    quint16 compatibleCount = 0;
    quint16 versionCount = 0;

    // Computed wide: counts of up to 65535 would overflow 32 bits and let a short file pass.
    qint64 fileSize() const
    {
        // For example, 2 blocks of 1032 bytes, 3 compatibility entries and 1 version give 2064 +
        // 26 + 2 + 2 * 4 = 2100 bytes.
        return qint64(blockCount) * blockSize + HeaderSize + TrailerSize
            + EntrySize * (qint64(compatibleCount) + versionCount);
    }
};

quint16 wordAt(const QByteArray &bytes, int offset)
{
    return qFromLittleEndian<quint16>(bytes.constData() + offset);
}

// Needs at least HeaderSize bytes, because the last word covers offsets 24 and 25; checkFile makes
// sure of that before calling.
Header parseHeader(const QByteArray &bytes)
{
    Header header;
    header.blockCount = wordAt(bytes, 12);
    header.blockSize = wordAt(bytes, 14);
    header.hardwareTemplate.model = wordAt(bytes, 18);
    header.hardwareTemplate.revision = quint8(bytes.at(20));
    header.hardwareTemplate.variant = quint8(bytes.at(21));
    header.compatibleCount = wordAt(bytes, 22);
    header.versionCount = wordAt(bytes, 24);
    return header;
}

quint8 sizeCodeFor(int blockSize)
{
    quint8 code = 0;
    // Each halving that leaves at least 1 adds one to the code: a block of 1032 bytes starts at
    // 1024 and gives 10, one of 264 starts at 256 and gives 8. For sizes up to 9 the loop never
    // runs and the code stays 0.
    for (int rest = blockSize - 8; rest > 1; rest >>= 1)
        ++code;
    return code;
}

bool sameHardware(const HardwareId &a, const HardwareId &b)
{
    return a.model == b.model && a.revision == b.revision && a.variant == b.variant;
}

} // namespace

// Written only while the constructor runs; the other methods just read it, so copies can share one
// instance. After a failed load the defaults remain: no blocks, no compatible hardware and version
// 0x1000.
class FirmwareFileData : public QSharedData
{
public:
    QString errorString;
    quint8 sizeCode = 0;
    quint16 version = BaseVersion;
    QVector<QByteArray> blocks;
    QVector<HardwareId> compatibleHardware;
};

namespace {

QString notFirmware()
{
    return FirmwareFile::tr("Файл не является файлом прошивки");
}

// Checks the file in the fixed order; on success the file is open, positioned after the header.
bool checkFile(QFile &file, Header &header, QString &error)
{
    const QFileInfo info(file.fileName());
    if (!info.exists()) {
        error = FirmwareFile::tr("Файл не существует");
        return false;
    }
    if (info.suffix().toLower() != QLatin1String("bsk")) {
        error = notFirmware();
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        error = FirmwareFile::tr("Невозможно открыть файл: %1").arg(file.errorString());
        return false;
    }
    if (file.size() < HeaderSize) {
        error = notFirmware();
        return false;
    }
    const QByteArray bytes = file.read(HeaderSize);
    // The length is checked first, so memcmp never reads past a short result.
    if (bytes.size() != HeaderSize || std::memcmp(bytes.constData(), Magic, MagicSize) != 0) {
        error = notFirmware();
        return false;
    }
    header = parseHeader(bytes);
    // Design note: a file without blocks, with empty blocks, or with more blocks than the boot
    // loader's 12-bit index can ask for could never be transferred whole, so it is no firmware.
    if (header.blockCount == 0 || header.blockSize == 0
        || header.blockCount > BootLoader::MaxBlocks) {
        error = notFirmware();
        return false;
    }
    // The size must match exactly, so a file with extra bytes at its end is refused just like a
    // truncated one.
    if (header.compatibleCount > MaxCompatibleCount || file.size() != header.fileSize()) {
        error = notFirmware();
        return false;
    }
    return true;
}

// Reads exactly `size` bytes: a file that shrank after the check is refused rather than
// half-loaded.
bool readExactly(QFile &file, qint64 size, QByteArray &bytes)
{
    bytes = file.read(size);
    return bytes.size() == size;
}

} // namespace

FirmwareFile::FirmwareFile(const QString &path)
    : d(new FirmwareFileData)
{
    QFile file(path);
    Header header;
    if (!checkFile(file, header, d->errorString))
        return;

    QByteArray entries;
    QByteArray versions;
    QByteArray trailer;
    // The reads advance the file position, so their order is the layout of the file. The trailer
    // is read only to move on to the first block.
    if (!readExactly(file, EntrySize * header.compatibleCount, entries)
        || !readExactly(file, EntrySize * header.versionCount, versions)
        || !readExactly(file, TrailerSize, trailer)) {
        d->errorString = notFirmware();
        return;
    }
    // Blocks gather in a local list and reach the shared data only once all are read, so a short
    // read halfway leaves blockCount() at 0.
    QVector<QByteArray> blocks;
    blocks.reserve(header.blockCount);
    for (int i = 0; i < header.blockCount; ++i) {
        QByteArray block;
        if (!readExactly(file, header.blockSize, block)) {
            d->errorString = notFirmware();
            return;
        }
        blocks.append(block);
    }

    for (int i = 0; i < header.compatibleCount; ++i) {
        // Model and variant come from the header for every entry; only the revision differs, taken
        // from the first of the entry's two bytes.
        HardwareId hardware = header.hardwareTemplate;
        hardware.revision = quint8(entries.at(EntrySize * i));
        d->compatibleHardware.append(hardware);
    }
    // The highest listed version wins: 0x1200 and 0x1310 give 0x1310. Without versions, or with
    // only lower ones, BaseVersion stays.
    for (int i = 0; i < header.versionCount; ++i)
        d->version = qMax(d->version, wordAt(versions, EntrySize * i));
    d->sizeCode = sizeCodeFor(header.blockSize);
    d->blocks = std::move(blocks);
}

// Defaulted here, where FirmwareFileData is complete; the shared pointer needs the full type to
// copy or delete it.
FirmwareFile::FirmwareFile(const FirmwareFile &other) = default;
FirmwareFile &FirmwareFile::operator=(const FirmwareFile &other) = default;
FirmwareFile::~FirmwareFile() = default;

bool FirmwareFile::hasError() const
{
    return !d->errorString.isEmpty();
}

QString FirmwareFile::errorString() const
{
    return d->errorString;
}

bool FirmwareFile::isCompatibleWith(const HardwareId &hardware) const
{
    // An empty list, as after a failed load, matches no hardware.
    for (const HardwareId &compatible : d->compatibleHardware) {
        if (sameHardware(compatible, hardware))
            return true;
    }
    return false;
}

quint16 FirmwareFile::version() const
{
    return d->version;
}

int FirmwareFile::blockCount() const
{
    return d->blocks.size();
}

QByteArray FirmwareFile::block(int index) const
{
    return d->blocks.value(index);
}

quint8 FirmwareFile::sizeCode() const
{
    return d->sizeCode;
}

bool FirmwareFile::isFirmwareFile(const QString &path, QString *errorMessage)
{
    QFile file(path);
    Header header;
    QString error;
    const bool valid = checkFile(file, header, error);
    // errorMessage is written only on failure; after success it keeps what the caller had in it.
    if (!valid && errorMessage)
        *errorMessage = error;
    return valid;
}
