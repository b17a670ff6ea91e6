// Firmware transfer time against the simulated chassis' boot loader, paced at 38400 baud.
//
// A whole TarselX::UpdateFirmware runs against the simulator; the transfer is timed from the
// announcement of the transfer phase to the progress signal of the last block, and compared with
// the wire time of every byte that crosses the line in that time, both ways, at 10 bits per byte:
// the block packets, the acknowledgements and the block requests (the first included).
//
//   bench_firmware [RUNS] [BLOCKS]     defaults: 5 runs, 64 blocks of 264 bytes
#include "FirmwareFile.h"
#include "FirmwareImage.h"
#include "Port.h"
#include "SerialLink.h"
#include "SimulatedChassis.h"
#include "tarselx/UpdateFirmware.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTextStream>
#include <QtSerialPort/QSerialPort>
#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int BlockSize = 264;
constexpr int BootPacketSize = 12;
constexpr int BlockOverhead = 6;
constexpr double BitsPerByte = 10;
constexpr double Baud = 38400;

struct Run
{
    bool ok = false;
    double transferMs = 0;
    int blocksSent = 0;
};

Run runOnce(const QString &path, int blocks)
{
    Sim::ChassisSetup setup = Sim::ChassisSetup::blank(Sim::Model::TarselX);
    setup.living = false;
    setup.pacing = Sim::Pacing::LineSpeed;
    setup.boot.bootTimeMs = 0;
    setup.boot.loaderWaitMs = 500; // longer than a block packet takes on the line
    Sim::SimulatedChassis chassis(setup);
    Run run;
    if (!chassis.expectFirmware(path))
        return run;
    Port port;
    port.setPortName(chassis.slavePath());
    if (!port.open(QIODevice::ReadWrite) || !SerialLink(&port).setupPort())
        return run;

    TarselX::UpdateFirmware update((FirmwareFile(path)));
    QElapsedTimer clock;
    qint64 startNs = -1;
    qint64 endNs = -1;
    QObject::connect(&update, &TarselX::UpdateFirmware::statusChanged,
                     [&](Interfaces::UpdateFirmware::Status status) {
                         if (status == Interfaces::UpdateFirmware::Flash)
                             startNs = clock.nsecsElapsed();
                     });
    QObject::connect(&update, &TarselX::UpdateFirmware::progressChanged, [&](int value) {
        if (startNs >= 0 && value == blocks - 1)
            endNs = clock.nsecsElapsed();
    });
    QObject::connect(&update, &TarselX::UpdateFirmware::error,
                     [](Interfaces::UpdateFirmware::Status status) {
                         QTextStream(stderr) << "update failed in phase " << int(status) << "\n";
                     });
    bool succeeded = false;
    QObject::connect(&update, &TarselX::UpdateFirmware::success, [&] { succeeded = true; });
    clock.start();
    update.run(&port, std::make_shared<std::atomic_bool>(false));

    for (const Sim::ReceivedMessage &message : chassis.received()) {
        if (message.kind == Sim::ReceivedMessage::BlockPacket)
            ++run.blocksSent;
    }
    run.ok = succeeded && startNs >= 0 && endNs > startNs;
    run.transferMs = (endNs - startNs) / 1e6;
    return run;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = app.arguments();
    const int runs = args.size() > 1 ? args.at(1).toInt() : 5;
    const int blocks = args.size() > 2 ? args.at(2).toInt() : 64;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.bsk"));
    if (!Sim::FirmwareImage::generate(blocks, BlockSize, 0x1400).write(path)) {
        out << "cannot write the firmware file\n";
        return 1;
    }

    std::vector<double> ratios;
    for (int i = 0; i < runs; ++i) {
        const Run run = runOnce(path, blocks);
        if (!run.ok) {
            out << "run " << i + 1 << ": update failed\n";
            return 1;
        }
        // Each block packet once, its acknowledgement, and a request before each block.
        const qint64 bytes = qint64(run.blocksSent) * (BlockSize + BlockOverhead)
            + qint64(run.blocksSent) * BootPacketSize + qint64(blocks) * BootPacketSize;
        const double wireMs = bytes * BitsPerByte / Baud * 1e3;
        const double ratio = run.transferMs / wireMs;
        ratios.push_back(ratio);
        out << QStringLiteral(
                   "run %1: %2 blocks of %3 bytes, transfer %4 ms, wire %5 ms (%6 bytes), "
                   "ratio %7\n")
                   .arg(i + 1)
                   .arg(run.blocksSent)
                   .arg(BlockSize)
                   .arg(run.transferMs, 0, 'f', 1)
                   .arg(wireMs, 0, 'f', 1)
                   .arg(bytes)
                   .arg(ratio, 0, 'f', 4);
        out.flush();
    }
    std::sort(ratios.begin(), ratios.end());
    out << QStringLiteral("ratio min %1, median %2, max %3 (goal <= 1.15)\n")
               .arg(ratios.front(), 0, 'f', 4)
               .arg(ratios[ratios.size() / 2], 0, 'f', 4)
               .arg(ratios.back(), 0, 'f', 4);
    return 0;
}
