// tarselctl update-firmware: the file checks turned into flags, the progress, the end.

#include "CtlRun.h"
#include "FirmwareImage.h"
#include "SimulatedChassis.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <memory>

using Sim::ChassisSetup;
using Sim::FirmwareImage;
using Sim::SimulatedChassis;

namespace {

// Command code that fileChecks looks for among the commands the chassis received; finding it would
// mean that a refused file had still led to a restart.
constexpr quint8 Reboot = 13;

// The version holds one part in each hex digit: 0x1203 is shown as 1.2.0.3. Each call makes a new
// chassis, so a test that flashes it leaves nothing behind for the next.
std::unique_ptr<SimulatedChassis> tarselX(quint16 firmware)
{
    ChassisSetup setup = ChassisSetup::demo(Sim::Model::TarselX);
    setup.living = false;
    setup.firmwareVersion = firmware;
    setup.boot.bootTimeMs = 100;
    return std::make_unique<SimulatedChassis>(setup);
}

// Writes a valid image of 8 blocks whose only compatible revision is the one given. Returns its
// path, or an empty string if writing failed.
QString writeFirmware(const QTemporaryDir &dir, quint16 version, quint8 revision = 1)
{
    FirmwareImage image = FirmwareImage::generate(8, 136, version);
    image.compatibleRevisions = {revision};
    // The version goes into the name in hex: version 0x1300 with revision 1 gives
    // firmware-1300-1.bsk.
    const QString path
        = dir.filePath(QStringLiteral("firmware-%1-%2.bsk").arg(version, 0, 16).arg(revision));
    return image.write(path) ? path : QString();
}

} // namespace

// Each test or row makes its own chassis and temporary directory, so they can run alone and in any
// order. The chassis start from 0x1203, which makes 0x1100 a downgrade, 0x1203 a reinstall and
// 0x1300 an ordinary update.
class TestCtlFirmware : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fileChecks_data();
    void fileChecks();
    void tarselHasNoFirmwareUpdate();
    void updatesEndToEnd();
    void failingStageIsNamed();
    void outcomeIsTheVersionRunning_data();
    void outcomeIsTheVersionRunning();
};

// Every row has to be refused. The two rows with flags pass the wrong one on purpose: each flag
// lifts only its own check, so an older file still needs --allow-downgrade when --allow-reinstall
// is given, and the reverse.
void TestCtlFirmware::fileChecks_data()
{
    QTest::addColumn<int>("fileVersion");
    QTest::addColumn<int>("revision");
    QTest::addColumn<bool>("damaged");
    QTest::addColumn<QStringList>("flags");
    QTest::addColumn<QString>("message");

    QTest::newRow("not a firmware file") << 0x1300 << 1 << true << QStringList()
                                         << QStringLiteral("ошибка при открытии файла прошивки");
    // The version is newer than the running 0x1203, so the revision is the only reason left to
    // refuse the file.
    QTest::newRow("for other hardware") << 0x1300 << 7 << false << QStringList()
                                        << QStringLiteral("не предназначена для этого устройства");
    QTest::newRow("older version")
        << 0x1100 << 1 << false << QStringList() << QStringLiteral("--allow-downgrade");
    QTest::newRow("older version, reinstall allowed")
        << 0x1100 << 1 << false << QStringList {QStringLiteral("--allow-reinstall")}
        << QStringLiteral("--allow-downgrade");
    QTest::newRow("same version") << 0x1203 << 1 << false << QStringList()
                                  << QStringLiteral("--allow-reinstall");
    QTest::newRow("same version, downgrade allowed")
        << 0x1203 << 1 << false << QStringList {QStringLiteral("--allow-downgrade")}
        << QStringLiteral("--allow-reinstall");
}

// A file the checks refuse ends the command before anything is sent to the chassis.
void TestCtlFirmware::fileChecks()
{
    // The type fetched must be the one the column was declared with, so the numbers stay int here
    // and are narrowed only when the image is written.
    QFETCH(int, fileVersion);
    QFETCH(int, revision);
    QFETCH(bool, damaged);
    QFETCH(QStringList, flags);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString path = writeFirmware(dir, quint16(fileVersion), quint8(revision));
    QVERIFY(!path.isEmpty());
    if (damaged) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Cutting a valid image in half leaves a file that exists and opens but is incomplete.
        file.resize(file.size() / 2);
    }
    auto x = tarselX(0x1203);

    const CtlResult result = runCtl(onlyPorts({}) << QStringLiteral("update-firmware")
                                                  << x->slavePath() << path << flags);
    // A refused file has exit code 6 with nothing on standard output; the reason goes to standard
    // error alone.
    QCOMPARE(result.exitCode, 6);
    QCOMPARE(result.out, QString());
    QVERIFY2(result.err.contains(message), qPrintable(result.err));
    QVERIFY(!x->receivedCommands().contains(Reboot));
    QCOMPARE(x->firmwareVersion(), quint16(0x1203));
}

// The image is a valid one, so the refusal comes from the model of the chassis. It ends with 2,
// unlike the 6 of a refused file.
void TestCtlFirmware::tarselHasNoFirmwareUpdate()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = writeFirmware(dir, 0x1300);
    SimulatedChassis tarsel(Sim::Model::Tarsel);
    const CtlResult result
        = runCtl(onlyPorts({}) << QStringLiteral("update-firmware") << tarsel.slavePath() << path);
    QCOMPARE(result.exitCode, 2);
    QVERIFY2(result.err.contains(QStringLiteral("Tarsel")), qPrintable(result.err));
}

void TestCtlFirmware::updatesEndToEnd()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = writeFirmware(dir, 0x1300);
    auto x = tarselX(0x1203);
    // Has to come before the run, as it prepares the chassis for this very file.
    QVERIFY(x->expectFirmware(path));

    const CtlResult result
        = runCtl(onlyPorts({}) << QStringLiteral("update-firmware") << x->slavePath() << path,
                 QString(), 60000);
    QVERIFY(result.finished);
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.err, QString());
    const QStringList lines = result.outLines();
    // Standard output is a pipe here: plain lines, each stage, then every tenth of the transfer.
    QVERIFY2(lines.contains(QStringLiteral("Перезагрузка")), qPrintable(result.out));
    QVERIFY(lines.contains(QStringLiteral("Передача прошивки на устройство")));
    // The 8 is the number of blocks writeFirmware generates; changing it there changes this line.
    QVERIFY(lines.contains(QStringLiteral("Передача прошивки на устройство: 8/8 (100%)")));
    QVERIFY(lines.contains(QStringLiteral("Ожидание запуска прошивки")));
    // A carriage return would mean progress redrawn in place, which has no use in a pipe.
    QVERIFY(!result.out.contains(QLatin1Char('\r')));
    // The index is valid because the checks above have already found four different lines. The
    // order matters too: first the success message, then the version read back.
    QCOMPARE(lines.at(lines.size() - 2),
             QStringLiteral("Программное обеспечение устройства успешно обновлено."));
    QCOMPARE(lines.last(), QStringLiteral("Версия ПО: 1.3.0.0"));
    QCOMPARE(x->firmwareVersion(), quint16(0x1300));
    // Exactly one flash, so the update was not repeated on the way to success.
    QCOMPARE(x->flashCount(), 1);
}

// A transfer that breaks off must name the stage that failed, and the command must still report
// the version the chassis is left with.
void TestCtlFirmware::failingStageIsNamed()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = writeFirmware(dir, 0x1300);
    auto x = tarselX(0x1203);
    QVERIFY(x->expectFirmware(path));
    // Set before the run starts, so that the fault strikes during the transfer, the stage the
    // error text names.
    x->setBootFault(SimulatedChassis::BootFault::Abort, 3);

    const CtlResult result
        = runCtl(onlyPorts({}) << QStringLiteral("update-firmware") << x->slavePath() << path,
                 QString(), 60000);
    QVERIFY(result.finished);
    // The chassis comes back with its old firmware: the update was refused, the chassis is there.
    QCOMPARE(result.exitCode, 5);
    QVERIFY2(result.err.contains(
                 QStringLiteral("Произошла ошибка во время передачи прошивки на устройство.")),
             qPrintable(result.err));
    // The version line closes the output after a failure as well, here with the old 0x1203.
    QCOMPARE(result.outLines().last(), QStringLiteral("Версия ПО: 1.2.0.3"));
    QCOMPARE(x->firmwareVersion(), quint16(0x1203));
}

// The file checks see the version in the header, while the chassis ends up running the version of
// the blocks. Rows where the two differ must end with exit code 5, though the transfer itself went
// through.
void TestCtlFirmware::outcomeIsTheVersionRunning_data()
{
    QTest::addColumn<int>("fileVersion"); // the version the file's header names
    QTest::addColumn<int>("imageVersion"); // the version its blocks are
    QTest::addColumn<QStringList>("flags");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("running");

    QTest::newRow("downgrade runs the version sent")
        << 0x1100 << 0x1100 << QStringList {QStringLiteral("--allow-downgrade")} << 0 << QString()
        << QStringLiteral("1.1.0.0");
    // The header's 0x1400 is newer than the running 0x1203, so no flag is needed. The blocks then
    // start 0x1300, which is newer too but not what the file promised.
    QTest::newRow("chassis starts another version than the file's")
        << 0x1400 << 0x1300 << QStringList() << 5
        << QStringLiteral("Прошивка не обновлена: устройство работает с версией 1.3.0.0, а в файле "
                          "версия 1.4.0.0.")
        << QStringLiteral("1.3.0.0");
    // The header's 0x1100 calls for --allow-downgrade, but the blocks carry 0x1203, so the chassis
    // runs the same version as before.
    QTest::newRow("downgrade that starts the old firmware")
        << 0x1100 << 0x1203 << QStringList {QStringLiteral("--allow-downgrade")} << 5
        << QStringLiteral("устройство работает с версией 1.2.0.3, а в файле версия 1.1.0.0")
        << QStringLiteral("1.2.0.3");
}

// The full read after an update tells what runs: only the file's version is a success.
void TestCtlFirmware::outcomeIsTheVersionRunning()
{
    QFETCH(int, fileVersion);
    QFETCH(int, imageVersion);
    QFETCH(QStringList, flags);
    QFETCH(int, exitCode);
    QFETCH(QString, error);
    QFETCH(QString, running);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    FirmwareImage image = FirmwareImage::generate(8, 136, quint16(imageVersion));
    // Replaces only the versions the header names; the blocks keep the version they were generated
    // with.
    image.versions = {quint16(fileVersion)};
    const QString path = dir.filePath(QStringLiteral("firmware.bsk"));
    QVERIFY(image.write(path));
    auto x = tarselX(0x1203);
    // The loader takes blocks of this file's shape; what it boots is up to the blocks.
    Sim::BootSetup boot = x->bootSetup();
    boot.blockCount = image.blockCount();
    boot.blockSize = image.blockSize;
    // The setup was changed in a local copy and takes effect only once handed back. Starting from
    // the chassis's own setup keeps the boot time tarselX gave it.
    x->setBootSetup(boot);

    const CtlResult result = runCtl(onlyPorts({}) << QStringLiteral("update-firmware")
                                                  << x->slavePath() << path << flags,
                                    QString(), 60000);
    QVERIFY(result.finished);
    // Holds for the failing rows too: their error comes from comparing versions after a completed
    // flash, not from a refusal before it.
    QCOMPARE(x->flashCount(), 1);
    QCOMPARE(result.outLines().last(), QStringLiteral("Версия ПО: ") + running);
    const bool told = result.outLines().contains(
        QStringLiteral("Программное обеспечение устройства успешно обновлено."));
    // The success message must appear when the exit code is 0 and be absent otherwise, so the text
    // and the code cannot disagree.
    QCOMPARE(told, exitCode == 0);
    // A row without an error text demands an empty standard error, not merely one without a known
    // message.
    if (error.isEmpty())
        QCOMPARE(result.err, QString());
    else
        QVERIFY2(result.err.contains(error), qPrintable(result.err));
    QCOMPARE(result.exitCode, exitCode);
}

QTEST_GUILESS_MAIN(TestCtlFirmware)
#include "tst_ctlfirmware.moc"
