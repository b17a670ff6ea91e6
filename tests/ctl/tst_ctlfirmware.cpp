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

constexpr quint8 Reboot = 13;

std::unique_ptr<SimulatedChassis> tarselX(quint16 firmware)
{
    ChassisSetup setup = ChassisSetup::demo(Sim::Model::TarselX);
    setup.living = false;
    setup.firmwareVersion = firmware;
    setup.boot.bootTimeMs = 100;
    return std::make_unique<SimulatedChassis>(setup);
}

QString writeFirmware(const QTemporaryDir &dir, quint16 version, quint8 revision = 1)
{
    FirmwareImage image = FirmwareImage::generate(8, 136, version);
    image.compatibleRevisions = {revision};
    const QString path
        = dir.filePath(QStringLiteral("firmware-%1-%2.bsk").arg(version, 0, 16).arg(revision));
    return image.write(path) ? path : QString();
}

} // namespace

class TestCtlFirmware : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fileChecks_data();
    void fileChecks();
    void tarselHasNoFirmwareUpdate();
    void updatesEndToEnd();
    void failingStageIsNamed();
};

void TestCtlFirmware::fileChecks_data()
{
    QTest::addColumn<int>("fileVersion");
    QTest::addColumn<int>("revision");
    QTest::addColumn<bool>("damaged");
    QTest::addColumn<QStringList>("flags");
    QTest::addColumn<QString>("message");

    QTest::newRow("not a firmware file") << 0x1300 << 1 << true << QStringList()
                                         << QStringLiteral("ошибка при открытии файла прошивки");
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
        file.resize(file.size() / 2);
    }
    auto x = tarselX(0x1203);

    const CtlResult result = runCtl(onlyPorts({}) << QStringLiteral("update-firmware")
                                                  << x->slavePath() << path << flags);
    QCOMPARE(result.exitCode, 6);
    QCOMPARE(result.out, QString());
    QVERIFY2(result.err.contains(message), qPrintable(result.err));
    QVERIFY(!x->receivedCommands().contains(Reboot));
    QCOMPARE(x->firmwareVersion(), quint16(0x1203));
}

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
    QVERIFY(lines.contains(QStringLiteral("Передача прошивки на устройство: 8/8 (100%)")));
    QVERIFY(lines.contains(QStringLiteral("Ожидание запуска прошивки")));
    QVERIFY(!result.out.contains(QLatin1Char('\r')));
    QCOMPARE(lines.at(lines.size() - 2),
             QStringLiteral("Программное обеспечение устройства успешно обновлено."));
    QCOMPARE(lines.last(), QStringLiteral("Версия ПО: 1.3.0.0"));
    QCOMPARE(x->firmwareVersion(), quint16(0x1300));
    QCOMPARE(x->flashCount(), 1);
}

void TestCtlFirmware::failingStageIsNamed()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = writeFirmware(dir, 0x1300);
    auto x = tarselX(0x1203);
    QVERIFY(x->expectFirmware(path));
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
    QCOMPARE(result.outLines().last(), QStringLiteral("Версия ПО: 1.2.0.3"));
    QCOMPARE(x->firmwareVersion(), quint16(0x1203));
}

QTEST_GUILESS_MAIN(TestCtlFirmware)
#include "tst_ctlfirmware.moc"
