#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

namespace Sim {

// A ".bsk" firmware file: header "BOOT_FILE", hardware id template, compatible revisions, version
// entries and N blocks of S bytes. Writes files for demos and tests, and reads them for the
// simulated boot loader.
struct FirmwareImage
{
    quint16 hardwareModel = 5;
    quint8 hardwareRevision = 0; // template; the compatible revisions replace it
    quint8 hardwareVariant = 0;
    QList<quint8> compatibleRevisions {1}; // at most 20
    QList<quint16> versions {0x1300};
    int blockSize = 264;
    QList<QByteArray> blocks; // each blockSize bytes

    // A file of `blockCount` blocks of `blockSize` bytes with a fixed byte pattern, compatible with
    // a Tarsel-X (model 5, revision 1, variant 0), carrying the one version entry `version`. As a
    // real image names the version it is, block 0 starts with a mark and `version` (blocks of at
    // least MarkSize bytes), so the simulated chassis boots the version it was sent.
    static FirmwareImage generate(int blockCount, int blockSize, quint16 version);
    // The version a block 0 names with the mark; 0 when it carries none.
    static quint16 versionMarkedIn(const QByteArray &firstBlock);
    static constexpr int MarkSize = 10; // "TARSELFW", then the version, little-endian

    // The file's firmware version: the greatest of the version entries and 0x1000.
    quint16 version() const;
    int blockCount() const { return int(blocks.size()); }
    int sizeCode() const;

    QByteArray toBytes() const;
    // Writes the file in one piece (no half-written file on failure).
    bool write(const QString &path, QString *error = nullptr) const;

    // Parses file contents; false with a reason when they are not a firmware file.
    static bool fromBytes(const QByteArray &bytes, FirmwareImage *image, QString *error = nullptr);
    static bool read(const QString &path, FirmwareImage *image, QString *error = nullptr);
};

} // namespace Sim
