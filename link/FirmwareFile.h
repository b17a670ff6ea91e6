#pragma once

#include <QtCore/QCoreApplication>
#include <QtCore/QSharedDataPointer>

struct HardwareId;
class FirmwareFileData;

// A firmware file (".bsk") read completely into memory: the hardware it fits, its firmware version
// and the blocks the chassis' boot loader asks for. Copies are cheap and share the loaded data;
// one copy may live on the invoker's worker thread while another stays in the GUI thread.
class FirmwareFile
{
    Q_DECLARE_TR_FUNCTIONS(FirmwareFile)
public:
    // Loads the file; a file that is not a valid firmware file leaves an error text and no blocks.
    explicit FirmwareFile(const QString &path);
    FirmwareFile(const FirmwareFile &other);
    FirmwareFile &operator=(const FirmwareFile &other);
    ~FirmwareFile();

    bool hasError() const;
    QString errorString() const;

    bool isCompatibleWith(const HardwareId &hardware) const;
    // Four 4-bit parts, most significant first; never below 1.0.0.0 (0x1000).
    quint16 version() const;

    int blockCount() const;
    // The block's bytes; empty for an index the file does not have.
    QByteArray block(int index) const;
    // Sent with every block: the integer part of log2(block size - 8), 0 for tiny blocks.
    quint8 sizeCode() const;

    // The validity check alone; on failure the reason goes to errorMessage when one is given.
    static bool isFirmwareFile(const QString &path, QString *errorMessage = nullptr);

private:
    QSharedDataPointer<FirmwareFileData> d;
};
