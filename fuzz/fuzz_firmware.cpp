// The firmware file, checked and loaded from a real file as the settings page does.
//
// Input: control byte (bit 0: fix the file up: the magic is written and the file is cut to the
// size its header asks for, with the block size chosen to fit), then the file's bytes.
#include "DeviceInfo.h"
#include "FirmwareFile.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QtEndian>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr int HeaderSize = 26;

QString inputPath()
{
    // Memory-backed where the system has it: a file is written for every input.
    static const QString base
        = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    static const auto dir = std::make_unique<QTemporaryDir>(base + QStringLiteral("/fuzz-XXXXXX"));
    static const QString path = dir->filePath(QStringLiteral("input.bsk"));
    return path;
}

quint16 wordAt(const QByteArray &bytes, int offset)
{
    return qFromLittleEndian<quint16>(bytes.constData() + offset);
}

void fixUp(QByteArray &file)
{
    if (file.size() < HeaderSize)
        return;
    std::memcpy(file.data(), "BOOT_FILE", 10);
    quint16 compatible = wordAt(file, 22) % 21;
    qToLittleEndian<quint16>(compatible, file.data() + 22);
    const qint64 fixed = 28 + 2 * (qint64(compatible) + wordAt(file, 24));
    const quint16 blocks = wordAt(file, 12);
    if (file.size() < fixed || blocks == 0)
        return;
    const qint64 blockSize = qMin<qint64>((file.size() - fixed) / blocks, 0xFFFF);
    qToLittleEndian<quint16>(quint16(blockSize), file.data() + 14);
    file.truncate(int(fixed + blocks * blockSize));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    QByteArray bytes(reinterpret_cast<const char *>(data + 1), int(size - 1));
    if (data[0] & 1)
        fixUp(bytes);
    // Up to 65535 empty blocks fit in a few bytes and cost milliseconds per input to load, through
    // the same loop that a few hundred already take.
    if (bytes.size() >= HeaderSize && wordAt(bytes, 14) == 0 && wordAt(bytes, 12) > 256)
        return 0;
    const QString path = inputPath();
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            std::abort();
    }

    const FirmwareFile firmware(path);
    if (firmware.hasError() == FirmwareFile::isFirmwareFile(path))
        std::abort();
    if (firmware.hasError()) {
        if (firmware.blockCount() != 0 || !firmware.block(0).isEmpty())
            std::abort();
        return 0;
    }
    const int blocks = wordAt(bytes, 12);
    const int blockSize = wordAt(bytes, 14);
    if (firmware.blockCount() != blocks || firmware.version() < 0x1000)
        std::abort();
    for (int i = 0; i < blocks; ++i) {
        if (firmware.block(i).size() != blockSize)
            std::abort();
    }
    if (!firmware.block(-1).isEmpty() || !firmware.block(blocks).isEmpty())
        std::abort();
    HardwareId hardware;
    hardware.model = wordAt(bytes, 18);
    hardware.revision = quint8(bytes.at(26));
    hardware.variant = quint8(bytes.at(21));
    if (wordAt(bytes, 22) > 0 && !firmware.isCompatibleWith(hardware))
        std::abort();
    return 0;
}
