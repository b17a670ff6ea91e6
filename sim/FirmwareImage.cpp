/*
 * Builds, writes and parses the bytes of a firmware file. toBytes and fromBytes mirror each other:
 * a 26-byte header, two bytes per compatible revision, two per version entry, two zero bytes, then
 * the blocks, with 16-bit numbers low byte first. write and read put a file around them. A change
 * of layout has to be made in both, and in the size fromBytes expects.
 */
#include "FirmwareImage.h"

#include "Wire.h"

#include <QtCore/QFile>
#include <QtCore/QSaveFile>
#include <algorithm>

namespace Sim {

namespace {

constexpr int HeaderSize = 26;
constexpr int MaxCompatible = 20;
const char Magic[] = "BOOT_FILE"; // with its terminating zero: 10 bytes

// Keeps only the low 16 bits, so a count or size must not exceed 65535. 264 (0x108) becomes the
// bytes 08 01.
void appendLe16(QByteArray &bytes, int value)
{
    bytes.append(char(value & 0xFF));
    bytes.append(char((value >> 8) & 0xFF));
}

int le16(const QByteArray &bytes, int offset)
{
    // The casts stop a byte of 0x80 or more from being sign-extended where char is signed.
    return quint8(bytes.at(offset)) | (quint8(bytes.at(offset + 1)) << 8);
}

// Returns false so that a caller can report and leave in one statement. With a null `error` the
// message is dropped.
bool fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

} // namespace

FirmwareImage FirmwareImage::generate(int blockCount, int blockSize, quint16 version)
{
    FirmwareImage image;
    image.versions = {version};
    image.blockSize = blockSize;
    for (int b = 0; b < blockCount; ++b) {
        // Modulo 256, i * 7 alone repeats after 256 bytes; i >> 8 shifts each further run. In
        // block 1, byte 0 is 31 and byte 256 is 32.
        QByteArray block(blockSize, '\0');
        // A pattern that differs per block and per position, so a block sent for the wrong index
        // shows in a comparison.
        for (int i = 0; i < blockSize; ++i)
            block[i] = char((b * 31 + i * 7 + (i >> 8)) & 0xFF);
        // The mark overwrites the start of the pattern. A block too small for it keeps the
        // pattern, and versionMarkedIn gives 0 for it.
        if (b == 0 && blockSize >= MarkSize) {
            block.replace(0, 8, QByteArrayLiteral("TARSELFW"));
            block[8] = char(version & 0xFF);
            block[9] = char(version >> 8);
        }
        image.blocks << block;
    }
    return image;
}

quint16 FirmwareImage::versionMarkedIn(const QByteArray &firstBlock)
{
    if (firstBlock.size() < MarkSize || !firstBlock.startsWith("TARSELFW"))
        return 0;
    return quint16(quint8(firstBlock.at(8)) | quint8(firstBlock.at(9)) << 8);
}

quint16 FirmwareImage::version() const
{
    // The floor is also the result when there are no version entries.
    quint16 greatest = 0x1000;
    for (const quint16 v : versions)
        greatest = std::max(greatest, v);
    return greatest;
}

int FirmwareImage::sizeCode() const
{
    return Wire::sizeCodeFor(blockSize);
}

QByteArray FirmwareImage::toBytes() const
{
    QByteArray bytes;
    bytes.append(Magic, sizeof Magic);
    appendLe16(bytes, 0);
    appendLe16(bytes, int(blocks.size()));
    appendLe16(bytes, blockSize);
    appendLe16(bytes, 0);
    appendLe16(bytes, hardwareModel);
    bytes.append(char(hardwareRevision));
    bytes.append(char(hardwareVariant));
    appendLe16(bytes, int(compatibleRevisions.size()));
    appendLe16(bytes, int(versions.size()));
    for (const quint8 revision : compatibleRevisions) {
        bytes.append(char(revision));
        bytes.append('\0');
    }
    for (const quint16 v : versions)
        appendLe16(bytes, v);
    appendLe16(bytes, 0);
    // Padding or cutting a block to blockSize keeps the total at what the header calls for;
    // fromBytes refuses any other size.
    for (const QByteArray &block : blocks)
        bytes.append(block.leftJustified(blockSize, '\0', true));
    return bytes;
}

bool FirmwareImage::write(const QString &path, QString *error) const
{
    if (compatibleRevisions.size() > MaxCompatible)
        return fail(
            error,
            QStringLiteral("%1: more than %2 compatible revisions").arg(path).arg(MaxCompatible));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(error, QStringLiteral("%1: %2").arg(path, file.errorString()));
    const QByteArray bytes = toBytes();
    // After a short write commit is not reached, and QSaveFile then drops its temporary file and
    // leaves an existing file at `path` as it was.
    if (file.write(bytes) != bytes.size() || !file.commit())
        return fail(error, QStringLiteral("%1: %2").arg(path, file.errorString()));
    return true;
}

bool FirmwareImage::fromBytes(const QByteArray &bytes, FirmwareImage *image, QString *error)
{
    if (bytes.size() < HeaderSize)
        return fail(error, QStringLiteral("shorter than a firmware file header"));
    if (bytes.left(int(sizeof Magic)) != QByteArray(Magic, sizeof Magic))
        return fail(error, QStringLiteral("no BOOT_FILE header"));
    const int blockCount = le16(bytes, 12);
    const int blockSize = le16(bytes, 14);
    const int compatible = le16(bytes, 22);
    const int versionCount = le16(bytes, 24);
    if (compatible > MaxCompatible)
        return fail(error,
                    QStringLiteral("%1 compatible revisions (at most %2)")
                        .arg(compatible)
                        .arg(MaxCompatible));
    // Computed in 64 bits because 65535 blocks of 65535 bytes overflow an int. 28 is the header
    // plus the two zero bytes before the blocks: two blocks of 264 with one revision and one
    // version make 528 + 28 + 4 = 560. The exact match also keeps the reads below within the data.
    const qint64 expected
        = qint64(blockCount) * blockSize + 28 + 2 * (qint64(compatible) + versionCount);
    if (bytes.size() != expected)
        return fail(error,
                    QStringLiteral("size %1 bytes, the header calls for %2")
                        .arg(bytes.size())
                        .arg(expected));
    FirmwareImage result;
    result.hardwareModel = quint16(le16(bytes, 18));
    result.hardwareRevision = quint8(bytes.at(20));
    result.hardwareVariant = quint8(bytes.at(21));
    result.blockSize = blockSize;
    // A new image already holds a default revision and version, which would otherwise stay in
    // front of those from the file.
    result.compatibleRevisions.clear();
    result.versions.clear();
    int offset = HeaderSize;
    for (int i = 0; i < compatible; ++i, offset += 2)
        result.compatibleRevisions << quint8(bytes.at(offset));
    for (int i = 0; i < versionCount; ++i, offset += 2)
        result.versions << quint16(le16(bytes, offset));
    // Skips the two bytes between the version entries and the blocks.
    offset += 2;
    for (int i = 0; i < blockCount; ++i, offset += blockSize)
        result.blocks << bytes.mid(offset, blockSize);
    *image = result;
    return true;
}

bool FirmwareImage::read(const QString &path, FirmwareImage *image, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(error, QStringLiteral("%1: %2").arg(path, file.errorString()));
    // The parser knows no path, so its reason is caught here and the path put in front.
    QString reason;
    if (!fromBytes(file.readAll(), image, &reason))
        return fail(error, QStringLiteral("%1: %2").arg(path, reason));
    return true;
}

} // namespace Sim
