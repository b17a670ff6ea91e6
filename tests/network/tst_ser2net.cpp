// Chassis behind Debian's ser2net, raw TCP (socket://) and telnet with the COM-PORT-OPTION
// (rfc2217://): the search, tarselctl's reads and backups, a second client, a server that goes
// away and comes back, and ports that cannot be reached.

#include "ChassisSetup.h"
#include "CtlRun.h"
#include "DeviceSearch.h"
#include "FirmwareImage.h"
#include "MonitorProcess.h"
#include "MonitoredRack.h"
#include "PortCatalog.h"
#include "PortDiagnostics.h"
#include "Ser2Net.h"
#include "SimulatedChassis.h"
#include "TransactionInvoker.h"
#include "interfaces/GetAllDeviceInfo.h"
#include "interfaces/UpdateDeviceInfo.h"
#include "tarsel/TransactionFabric.h"
#include "tarselx/TransactionFabric.h"

#include <QtCore/QFile>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <atomic>
#include <chrono>
#include <cmath>
#include <fcntl.h>
#include <memory>
#include <termios.h>
#include <thread>
#include <unistd.h>

using Sim::SimulatedChassis;

namespace {

// The factory is needed only for the call that creates a transaction: callers let it go at the end
// of that statement and keep using the transaction.
std::unique_ptr<Interfaces::TransactionFabric> fabricFor(SearchDevice::DeviceType type)
{
    if (type == SearchDevice::TarselX)
        return std::make_unique<TarselX::TransactionFabric>();
    return std::make_unique<Tarsel::TransactionFabric>();
}

// Runs a full read on a found chassis' invoker: true when it succeeded.
bool fullRead(const FoundPort &chassis)
{
    // The spies are connected before the transaction is enqueued, so even an immediate answer is
    // counted. The wait runs the event loop, which delivers the queued signals, and gives up after
    // ten seconds; a timeout counts as a failed read.
    auto *read = fabricFor(chassis.type)->createGetAllDeviceInfo();
    QSignalSpy success(read, &Interfaces::GetAllDeviceInfo::success);
    QSignalSpy failure(read, &Interfaces::Transaction::failure);
    chassis.invoker->enqueue(read);
    // Both spies outlive the transaction: its signals reach them queued.
    return QTest::qWaitFor([&] { return success.count() + failure.count() > 0; }, 10000)
        && success.count() == 1;
}

// The speed the pseudo-terminal's line is set to, as the server left it.
speed_t lineSpeed(const QString &path)
{
    // O_NOCTTY keeps the pseudo-terminal from becoming this process' controlling terminal, and
    // O_NONBLOCK lets the open return without waiting for a carrier.
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return B0;
    termios attributes {};
    // B0 also stands for a line that could not be read. The firmware test looks only for B19200
    // and B38400 among the samples, so such an entry does not disturb it.
    const speed_t speed = ::tcgetattr(fd, &attributes) == 0 ? ::cfgetospeed(&attributes) : B0;
    ::close(fd);
    return speed;
}

// The speeds seen, in baud, for a failure's message.
QString speedsText(const QVector<speed_t> &speeds)
{
    QStringList names;
    // A speed_t holds a termios constant, which need not equal the baud rate. The two speeds the
    // test expects are therefore named, and another one is printed as the bare constant.
    for (const speed_t speed : speeds)
        names << (speed == B19200       ? QStringLiteral("19200")
                      : speed == B38400 ? QStringLiteral("38400")
                                        : QString::number(int(speed)));
    return names.join(QLatin1Char(' '));
}

// A poll on a found chassis' invoker: true when it succeeded, false when it failed.
bool poll(const FoundPort &chassis)
{
    auto *update = fabricFor(chassis.type)->createUpdateDeviceInfo();
    QSignalSpy success(update, &Interfaces::UpdateDeviceInfo::success);
    QSignalSpy failure(update, &Interfaces::Transaction::failure);
    chassis.invoker->enqueue(update);
    // The wait's own result is not needed: after a timeout both counts are still zero, and the
    // comparison below gives false, as for a failure.
    QTest::qWaitFor([&] { return success.count() + failure.count() > 0; }, 10000);
    return success.count() == 1;
}

} // namespace

// QTest::addColumn and QFETCH carry the mode through the meta-type system, which must know the
// type. The macro specialises a Qt template, so it stands outside the unnamed namespace and ahead
// of the first use.
Q_DECLARE_METATYPE(Ser2Net::Mode)

class TestSer2Net : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void searchFindsChassisThroughBothModesAndLocal();
    void ctlReadsAndBacksUp_data();
    void ctlReadsAndBacksUp();
    void secondClientIsBusy_data();
    void secondClientIsBusy();
    void serverRestartLosesAndFindsAgain_data();
    void serverRestartLosesAndFindsAgain();
    void unreachablePorts_data();
    void unreachablePorts();
    void firmwareUpdate_data();
    void firmwareUpdate();
    void monitorThroughServer_data();
    void monitorThroughServer();
    void firmwareUpdateThroughMonitor();
};

void TestSer2Net::initTestCase()
{
    // A failure in initTestCase keeps Qt Test from running the test functions, so a missing server
    // shows up as one clear failure and not as a series of odd ones.
    if (!Ser2Net::isInstalled())
        QFAIL("ser2net is not installed (make test installs it)");
}

void TestSer2Net::searchFindsChassisThroughBothModesAndLocal()
{
    SimulatedChassis behindRaw(Sim::Model::TarselX);
    SimulatedChassis behindTelnet(Sim::Model::Tarsel);
    SimulatedChassis local(Sim::Model::TarselX);
    QVERIFY(behindRaw.isValid() && behindTelnet.isValid() && local.isValid());
    // Only two of the three chassis are behind the server; the third is opened directly by its
    // pseudo-terminal. The server is declared after the chassis and so is destroyed first, while
    // their devices still exist.
    Ser2Net server(
        {{Ser2Net::Raw, behindRaw.slavePath()}, {Ser2Net::Telnet, behindTelnet.slavePath()}});
    QVERIFY2(server.start(), qPrintable(server.errorString()));

    PortProblems problems;
    // The local port stands between the two network ports. The checks below go by index, so they
    // also require the results to keep the catalog's order, whatever kind of port each chassis is
    // on.
    const auto found = DeviceSearch::searchOnce(
        PortCatalog::fixed({server.portName(0), local.slavePath(), server.portName(1)}),
        PortExclusion(), &problems);
    QCOMPARE(int(found.size()), 3);
    QCOMPARE(found.at(0).port, server.portName(0));
    QCOMPARE(found.at(0).type, SearchDevice::TarselX);
    QCOMPARE(found.at(1).port, local.slavePath());
    QCOMPARE(found.at(2).port, server.portName(1));
    QCOMPARE(found.at(2).type, SearchDevice::Tarsel);
    QVERIFY(problems.isEmpty());
    // The chassis behind the server is read whole and polled on the connection the search made.
    for (const FoundPort &chassis : found) {
        QVERIFY2(fullRead(chassis), qPrintable(chassis.port));
        QVERIFY2(poll(chassis), qPrintable(chassis.port));
    }
}

void TestSer2Net::ctlReadsAndBacksUp_data()
{
    QTest::addColumn<Ser2Net::Mode>("mode");
    QTest::addColumn<bool>("tarselX");

    QTest::newRow("Tarsel-X through socket://") << Ser2Net::Raw << true;
    QTest::newRow("Tarsel-X through rfc2217://") << Ser2Net::Telnet << true;
    QTest::newRow("Tarsel through socket://") << Ser2Net::Raw << false;
    QTest::newRow("Tarsel through rfc2217://") << Ser2Net::Telnet << false;
}

void TestSer2Net::ctlReadsAndBacksUp()
{
    QFETCH(Ser2Net::Mode, mode);
    QFETCH(bool, tarselX);

    SimulatedChassis chassis(tarselX ? Sim::Model::TarselX : Sim::Model::Tarsel);
    QVERIFY(chassis.isValid());
    chassis.setSerialNumber(tarselX ? 4711 : 815);
    Ser2Net server({{mode, chassis.slavePath()}});
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    const QString port = server.portName(0);
    // The number set above as the tool prints it: 4711 becomes "PSN" and nine digits,
    // PSN000004711, while 815 is padded to five digits, 00815.
    const QString serial = tarselX ? QStringLiteral("PSN000004711") : QStringLiteral("00815");

    const CtlResult list = runCtl(onlyPorts({port}) << QStringLiteral("list"));
    QCOMPARE(list.exitCode, 0);
    // One chassis gives exactly two lines, and its own is the second, at index 1. A chassis listed
    // twice would fail here.
    QCOMPARE(list.outLines().size(), 2);
    QVERIFY2(list.outLines().at(1).startsWith(port), qPrintable(list.out));
    QVERIFY2(list.outLines().at(1).contains(serial), qPrintable(list.out));

    // The serial number is looked for on the server's port as on any port of the catalog.
    const CtlResult info = runCtl(onlyPorts({port}) << QStringLiteral("info") << serial);
    QCOMPARE(info.exitCode, 0);
    QVERIFY2(info.out.contains(QStringLiteral("Порт: ") + port), qPrintable(info.out));

    QTemporaryDir folder;
    const QString extension = tarselX ? QStringLiteral(".xml") : QStringLiteral(".csv");
    const QString first = folder.filePath(QStringLiteral("first") + extension);
    const QString second = folder.filePath(QStringLiteral("second") + extension);
    // The port is named as an argument and the list given to onlyPorts is empty, so the command
    // has to open a server address that the list does not offer.
    QCOMPARE(runCtl(onlyPorts({}) << QStringLiteral("backup") << port << first).exitCode, 0);
    // The backup has already exchanged messages with the chassis. Clearing them makes sure that a
    // store found below comes from the restore.
    chassis.clearReceived();
    const CtlResult restore = runCtl(onlyPorts({}) << QStringLiteral("restore") << port << first);
    QVERIFY2(restore.exitCode == 0, qPrintable(restore.err + restore.out));
    // The store went through the server to the chassis.
    bool stored = false;
    // Command 2 is taken as the store; a single one among the received messages is enough.
    for (const auto &message : chassis.received())
        stored = stored || message.command == 2;
    QVERIFY(stored);
    QCOMPARE(runCtl(onlyPorts({}) << QStringLiteral("backup") << port << second).exitCode, 0);
    QFile a(first);
    QFile b(second);
    QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    // The files are compared byte by byte, so the restore must leave the chassis with the settings
    // it had at the first backup. It also means that a backup may hold nothing that changes from
    // one run to the next, such as the time of writing.
    QCOMPARE(b.readAll(), a.readAll());
}

void TestSer2Net::secondClientIsBusy_data()
{
    QTest::addColumn<Ser2Net::Mode>("mode");
    QTest::newRow("socket://") << Ser2Net::Raw;
    QTest::newRow("rfc2217://") << Ser2Net::Telnet;
}

void TestSer2Net::secondClientIsBusy()
{
    QFETCH(Ser2Net::Mode, mode);

    SimulatedChassis chassis(Sim::Model::TarselX);
    QVERIFY(chassis.isValid());
    Ser2Net server({{mode, chassis.slavePath()}});
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    const auto catalog = PortCatalog::fixed({server.portName(0)});

    // The search result keeps the connection open, so holder has to live until the last line of
    // the test. The server is configured with kickolduser false: it turns the newcomer away and
    // does not drop the first client.
    const auto holder = DeviceSearch::searchOnce(catalog);
    QCOMPARE(int(holder.size()), 1);

    PortProblems problems;
    // The second search uses the same catalog while the port is held. It must come back empty and
    // give the reason as exactly one problem, of the kind Busy and not Unreachable, since the
    // server itself does answer.
    QVERIFY(DeviceSearch::searchOnce(catalog, PortExclusion(), &problems).empty());
    QCOMPARE(problems.size(), 1);
    QCOMPARE(problems.at(0).port, server.portName(0));
    QCOMPARE(problems.at(0).kind, PortProblem::Busy);
    QVERIFY2(PortDiagnostics::line(problems.at(0))
                 .startsWith(server.portName(0) + QStringLiteral(": занят другим подключением")),
             qPrintable(PortDiagnostics::line(problems.at(0))));
    // The first client keeps its chassis: the second one never took the port from it.
    QVERIFY(poll(holder.at(0)));
}

void TestSer2Net::serverRestartLosesAndFindsAgain_data()
{
    // The same two rows, raw and telnet; a mode added there is tested here too.
    secondClientIsBusy_data();
}

void TestSer2Net::serverRestartLosesAndFindsAgain()
{
    QFETCH(Ser2Net::Mode, mode);

    SimulatedChassis chassis(Sim::Model::Tarsel);
    QVERIFY(chassis.isValid());
    Ser2Net server({{mode, chassis.slavePath()}});
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    const auto catalog = PortCatalog::fixed({server.portName(0)});
    auto found = DeviceSearch::searchOnce(catalog);
    QCOMPARE(int(found.size()), 1);
    // A poll that succeeds before the stop shows that the failure after it comes from the lost
    // server.
    QVERIFY(poll(found.at(0)));

    server.stop();
    // The broken connection ends the chassis' exchange (as an unplugged adapter does).
    QVERIFY(!poll(found.at(0)));
    // Lets go of the invoker with its broken connection before the port is searched again.
    found.clear();

    PortProblems problems;
    QVERIFY(DeviceSearch::searchOnce(catalog, PortExclusion(), &problems).empty());
    QCOMPARE(problems.size(), 1);
    // With the server gone nothing listens on the port, so the connection is refused: Unreachable,
    // where a port held by another client gives Busy.
    QCOMPARE(problems.at(0).kind, PortProblem::Unreachable);

    // The same object starts again on the port numbers chosen in its constructor, so the catalog
    // made before the stop still names the right address.
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    found = DeviceSearch::searchOnce(catalog);
    QCOMPARE(int(found.size()), 1);
    QCOMPARE(found.at(0).type, SearchDevice::Tarsel);
    QVERIFY(poll(found.at(0)));
}

void TestSer2Net::unreachablePorts_data()
{
    QTest::addColumn<QString>("port");
    // The kind travels as an int, which Qt Test can store without a meta-type declaration such as
    // the one Mode has above.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("reason");

    const QString closed = QString::number(Ser2Net::closedPort());
    QTest::newRow("closed TCP port, raw")
        << QStringLiteral("socket://127.0.0.1:") + closed << int(PortProblem::Unreachable)
        << QStringLiteral("нет соединения с сервером");
    QTest::newRow("closed TCP port, telnet")
        << QStringLiteral("rfc2217://[::1]:") + closed << int(PortProblem::Unreachable)
        << QStringLiteral("нет соединения с сервером");
    // The top-level domain "invalid" is reserved and does not resolve in the public DNS, so the
    // row does not depend on a real host being absent.
    QTest::newRow("host name that does not resolve")
        << QStringLiteral("rfc2217://no-such-host.invalid:4001") << int(PortProblem::Unresolved)
        << QStringLiteral("имя узла не найдено");
    // Without a port number there is nothing to connect to. The name itself is reported as wrong,
    // under the general kind OtherError.
    QTest::newRow("no port number")
        << QStringLiteral("socket://127.0.0.1") << int(PortProblem::OtherError)
        << QStringLiteral("неверное имя порта");
}

void TestSer2Net::unreachablePorts()
{
    QFETCH(QString, port);
    QFETCH(int, kind);
    QFETCH(QString, reason);

    SimulatedChassis chassis(Sim::Model::Tarsel);
    QVERIFY(chassis.isValid());
    PortProblems problems;
    // The bad port comes first in the catalog: a search that gave up on it would miss the chassis
    // that follows.
    const auto found = DeviceSearch::searchOnce(PortCatalog::fixed({port, chassis.slavePath()}),
                                                PortExclusion(), &problems);
    // The port costs the pass nothing but its line; the chassis behind it is still found.
    QCOMPARE(int(found.size()), 1);
    QCOMPARE(problems.size(), 1);
    QCOMPARE(problems.at(0).port, port);
    QCOMPARE(int(problems.at(0).kind), kind);
    QVERIFY2(PortDiagnostics::line(problems.at(0)).startsWith(port + QStringLiteral(": ") + reason),
             qPrintable(PortDiagnostics::line(problems.at(0))));

    // The tool gets the bad port alone, finds no chassis and ends with exit code 3. The reason is
    // looked for in its error output, with the same wording as the search's line above.
    const CtlResult list = runCtl(onlyPorts({port}) << QStringLiteral("list"));
    QCOMPARE(list.exitCode, 3);
    QVERIFY2(list.err.contains(port + QStringLiteral(": ") + reason), qPrintable(list.err));
}

void TestSer2Net::firmwareUpdate_data()
{
    QTest::addColumn<Ser2Net::Mode>("mode");
    QTest::addColumn<bool>("updated");

    QTest::newRow("rfc2217:// switches to the boot loader's speed and back")
        << Ser2Net::Telnet << true;
    QTest::newRow("socket:// is refused before anything is sent") << Ser2Net::Raw << false;
}

void TestSer2Net::firmwareUpdate()
{
    QFETCH(Ser2Net::Mode, mode);
    QFETCH(bool, updated);

    QTemporaryDir dir;
    // Each speed lasts long enough to be seen by the follower below on a loaded machine: the
    // boot loader's for the transfer of 48 blocks at the line's pace (about two seconds), the
    // application's again for the second it takes the new firmware to start before its answers.
    Sim::FirmwareImage image = Sim::FirmwareImage::generate(48, 136, 0x1300);
    image.compatibleRevisions = {1};
    const QString file = dir.filePath(QStringLiteral("new.bsk"));
    QVERIFY(image.write(file));
    Sim::ChassisSetup setup = Sim::ChassisSetup::demo(Sim::Model::TarselX);
    setup.living = false;
    setup.firmwareVersion = 0x1203;
    setup.boot.bootTimeMs = 1000;
    setup.pacing = Sim::Pacing::LineSpeed;
    SimulatedChassis chassis(setup);
    QVERIFY(chassis.isValid());
    QVERIFY(chassis.expectFirmware(file));
    Ser2Net server({{mode, chassis.slavePath()}});
    QVERIFY2(server.start(), qPrintable(server.errorString()));

    // The device's speed, followed while the tool runs: the server sets it on its own time, and
    // puts back the device's first settings once the connection has closed.
    std::atomic<bool> running {true};
    QVector<speed_t> speeds;
    std::thread follower([&] {
        while (running) {
            const speed_t speed = lineSpeed(chassis.slavePath());
            if (speeds.isEmpty() || speeds.constLast() != speed)
                speeds << speed;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    const CtlResult result
        = runCtl(onlyPorts({}) << QStringLiteral("update-firmware") << server.portName(0) << file,
                 QString(), 60000);
    running = false;
    follower.join();
    QVERIFY(result.finished);
    if (updated) {
        QVERIFY2(result.exitCode == 0, qPrintable(result.err + result.out));
        QCOMPARE(result.outLines().last(), QStringLiteral("Версия ПО: 1.3.0.0"));
        QCOMPARE(chassis.firmwareVersion(), quint16(0x1300));
        QCOMPARE(chassis.flashCount(), 1);
        // The application speed, the boot loader's, then the application speed again.
        const int application = speeds.indexOf(B19200);
        const int loader = speeds.indexOf(B38400, std::max(application, 0));
        QVERIFY2(application >= 0 && loader > application
                     && speeds.indexOf(B19200, loader) > loader,
                 qPrintable(speedsText(speeds)));
    } else {
        QCOMPARE(result.exitCode, 2);
        QVERIFY2(result.err.contains(QStringLiteral("RFC 2217")), qPrintable(result.err));
        QCOMPARE(chassis.firmwareVersion(), quint16(0x1203));
        for (const auto &message : chassis.received())
            QVERIFY(message.command != 13); // no restart was asked for
    }
}

void TestSer2Net::monitorThroughServer_data()
{
    secondClientIsBusy_data();
}

// The monitor finds the chassis on the server's port listed in settings.ini, loses it while the
// server is down and finds it again when the server is back.
void TestSer2Net::monitorThroughServer()
{
    QFETCH(Ser2Net::Mode, mode);

    SimulatedChassis chassis(rack());
    QVERIFY(chassis.isValid());
    Ser2Net server({{mode, chassis.slavePath()}});
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    QTemporaryDir work;
    {
        // The inner block ends the QSettings object, whose destructor writes the file. The monitor
        // is started afterwards on the same folder and finds the port there, as its arguments name
        // none.
        QSettings settings(work.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
        settings.setValue(QStringLiteral("ports/remote"), QStringList {server.portName(0)});
    }
    const QString textfile = work.filePath(QStringLiteral("tarsel.prom"));
    const auto metric = [&textfile](const QString &name) {
        QFile file(textfile);
        const double value
            = sampleValue(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray(), name,
                          {{QStringLiteral("serial"), Serial}});
        // A missing file or a missing sample becomes -1, which differs from both 0 and 1. The
        // waits below thus tell a chassis reported down from one that is not reported.
        return std::isnan(value) ? -1 : value;
    };
    MonitorProcess monitor(work.path());
    monitor.start(
        {QStringLiteral("--no-metrics-listen"), QStringLiteral("--metrics-textfile"), textfile});
    const QString up = QStringLiteral("tarsel_chassis_up");
    QTRY_COMPARE_WITH_TIMEOUT(metric(up), 1.0, 30000);

    server.stop();
    // Waits for an explicit 0: the chassis has to stay in the file as down, not vanish from it.
    QTRY_COMPARE_WITH_TIMEOUT(metric(up), 0.0, 30000);

    QVERIFY2(server.start(), qPrintable(server.errorString()));
    // The server is back on its old port, so the address in settings.ini still holds, and the
    // running monitor has to find the chassis without a restart.
    QTRY_COMPARE_WITH_TIMEOUT(metric(up), 1.0, 30000);
    QCOMPARE(monitor.terminate(), 0);
}

// tarselctl updates a chassis behind the server while the monitor watches it: the monitor lends
// its line for the update and takes it back at the application's speed, a round trip to the
// server, before the tool's next read through it.
void TestSer2Net::firmwareUpdateThroughMonitor()
{
    QTemporaryDir work;
    Sim::FirmwareImage image = Sim::FirmwareImage::generate(8, 136, 0x1300);
    image.compatibleRevisions = {1};
    const QString file = work.filePath(QStringLiteral("new.bsk"));
    QVERIFY(image.write(file));
    SimulatedChassis chassis(rack());
    QVERIFY(chassis.isValid());
    QVERIFY(chassis.expectFirmware(file));
    Ser2Net server({{Ser2Net::Telnet, chassis.slavePath()}});
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    {
        QSettings settings(work.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
        settings.setValue(QStringLiteral("ports/remote"), QStringList {server.portName(0)});
    }
    const QString textfile = work.filePath(QStringLiteral("tarsel.prom"));
    MonitorProcess monitor(work.path());
    monitor.start(
        {QStringLiteral("--no-metrics-listen"), QStringLiteral("--metrics-textfile"), textfile});
    QTRY_COMPARE_WITH_TIMEOUT(monitor.countEvents(Serial), 1, 30000);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TARSEL_MONITOR_SOCKET"), monitor.socketPath());
    const CtlResult result
        = runCtl(onlyPorts({}) << QStringLiteral("update-firmware") << server.portName(0) << file,
                 QString(), 60000, environment);
    QVERIFY(result.finished);
    QVERIFY2(result.exitCode == 0,
             qPrintable(result.err + result.out + monitor.events().join(QLatin1Char('\n'))));
    QCOMPARE(result.outLines().last(), QStringLiteral("Версия ПО: 1.3.0.0"));
    QCOMPARE(chassis.flashCount(), 1);
    // The server takes one client: the monitor's connection was the tool's way to the chassis.
    QCOMPARE(monitor.terminate(), 0);
}

QTEST_GUILESS_MAIN(TestSer2Net)
#include "tst_ser2net.moc"
