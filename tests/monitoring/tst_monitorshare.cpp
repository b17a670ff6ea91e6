// The monitor shares its chassis: tarselctl's commands reach a chassis the real monitor holds, on
// its usual port, while the monitor's metrics are read every 200 ms; and the monitor's endpoint
// survives what a broken or hostile client does.

#include "CtlRun.h"
#include "FirmwareImage.h"
#include "MonitorProcess.h"
#include "MonitoredRack.h"
#include "ShareProtocol.h"
#include "SimulatedChassis.h"

#include <QtCore/QTemporaryDir>
#include <QtNetwork/QLocalSocket>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QtTest>
#include <cmath>
#include <vector>

using Sim::FirmwareImage;
using Sim::SimulatedChassis;

namespace {

constexpr int ScrapeIntervalMs = 200;
constexpr int WaitMs = 20000;

// One reading of the monitor's metrics for the test's chassis.
struct Scrape
{
    double up = NAN;
    double exchanges = NAN;
    double updating = NAN;
    QString firmware;
};

// The real monitor on one simulated Tarsel-X behind a stable path, metrics over HTTP on loopback;
// this process' tarselctl runs reach it through the monitor's socket in the test's folder.
class SharedRack
{
public:
    SharedRack()
        : monitor(work.path())
    { }
    ~SharedRack()
    {
        // Kept until the test ends: a new chassis never gets the pseudo-terminal number of an old
        // one, which a process that is still ending could hold and the guard would name busy.
        retired().push_back(std::move(chassis));
    }
    static std::vector<std::unique_ptr<SimulatedChassis>> &retired()
    {
        static std::vector<std::unique_ptr<SimulatedChassis>> chassis;
        return chassis;
    }

    bool start()
    {
        chassis = std::make_unique<SimulatedChassis>(rack());
        if (!chassis->isValid())
            return false;
        link = work.filePath(QStringLiteral("rack1"));
        if (!pointLink(link, chassis->slavePath()))
            return false;
        metricsPort = freeLoopbackPort();
        startMonitor();
        return waitUntilServed(monitor);
    }

    void startMonitor(MonitorProcess &process)
    {
        // The monitor shares in its own folder (MonitorProcess); this process' tarselctl runs
        // look there.
        qunsetenv("TARSEL_MONITOR_SOCKET");
        process.start({QStringLiteral("--port"), link, QStringLiteral("--metrics-listen"),
                       QStringLiteral("127.0.0.1:%1").arg(metricsPort)});
        qputenv("TARSEL_MONITOR_SOCKET", QFile::encodeName(process.socketPath()));
    }
    void startMonitor() { startMonitor(monitor); }

    bool waitUntilServed(MonitorProcess &process)
    {
        QDeadlineTimer deadline(WaitMs);
        while (!deadline.hasExpired()) {
            if (scrape().up == 1 && QFile::exists(process.socketPath()))
                return true;
            QTest::qWait(50);
        }
        return false;
    }

    QByteArray metrics() const
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, metricsPort);
        if (!socket.waitForConnected(2000))
            return {};
        socket.write("GET /metrics HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
        QByteArray reply;
        while (socket.waitForReadyRead(2000) || socket.bytesAvailable() > 0) {
            reply += socket.readAll();
            if (socket.state() != QAbstractSocket::ConnectedState)
                break;
        }
        reply += socket.readAll();
        const int body = reply.indexOf("\r\n\r\n");
        return body < 0 ? QByteArray() : reply.mid(body + 4);
    }

    Scrape scrape() const
    {
        const QByteArray text = metrics();
        const QMap<QString, QString> ours {{QStringLiteral("serial"), Serial}};
        Scrape s;
        s.up = sampleValue(text, QStringLiteral("tarsel_chassis_up"), ours);
        s.exchanges = sampleValue(text, QStringLiteral("tarsel_chassis_exchanges_total"), ours);
        s.updating = sampleValue(text, QStringLiteral("tarsel_chassis_updating"), ours);
        for (const QString &version : {QStringLiteral("1.2.0.3"), QStringLiteral("1.3.0.0")}) {
            QMap<QString, QString> labels = ours;
            labels.insert(QStringLiteral("firmware"), version);
            if (sampleValue(text, QStringLiteral("tarsel_chassis_info"), labels) == 1)
                s.firmware = version;
        }
        return s;
    }

    // tarselctl with `arguments`, the metrics read every 200 ms until it ends.
    CtlResult runScraping(const QStringList &arguments, QVector<Scrape> &scrapes,
                          int timeoutMs = 60000)
    {
        QProcess process;
        process.start(ctlPath(), onlyPorts({link}) + arguments);
        CtlResult result;
        QDeadlineTimer deadline(timeoutMs);
        scrapes << scrape();
        while (!process.waitForFinished(ScrapeIntervalMs) && !deadline.hasExpired())
            scrapes << scrape();
        scrapes << scrape();
        result.finished = process.state() == QProcess::NotRunning;
        if (!result.finished) {
            process.kill();
            process.waitForFinished();
        }
        result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.out = QString::fromUtf8(process.readAllStandardOutput());
        result.err = QString::fromUtf8(process.readAllStandardError());
        return result;
    }

    CtlResult ctl(const QStringList &arguments)
    {
        return runCtl(onlyPorts({link}) + arguments, work.path());
    }

    QTemporaryDir work;
    std::unique_ptr<SimulatedChassis> chassis;
    QString link;
    quint16 metricsPort = 0;
    MonitorProcess monitor;
};

// The monitor never lost sight of the chassis while the command ran, and polls it on.
void verifyWatched(const SharedRack &rack, const QVector<Scrape> &scrapes)
{
    QVERIFY(!scrapes.isEmpty());
    for (const Scrape &s : scrapes)
        QCOMPARE(s.up, 1.0);
    const double last = scrapes.last().exchanges;
    QTRY_VERIFY_WITH_TIMEOUT(rack.scrape().exchanges > last, WaitMs);
    QCOMPARE(rack.scrape().up, 1.0);
}

QString writeFirmware(const QTemporaryDir &dir, quint16 version)
{
    FirmwareImage image = FirmwareImage::generate(8, 136, version);
    image.compatibleRevisions = {1};
    const QString path = dir.filePath(QStringLiteral("firmware-%1.bsk").arg(version, 0, 16));
    return image.write(path) ? path : QString();
}

} // namespace

class TestMonitorShare : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void commandsThroughMonitor_data();
    void commandsThroughMonitor();
    void backupAndRestore();
    void firmwareUpdate();
    void clientKilled();
    void updateClientKilled();
    void twoClientsAtOnce();
    void badClientsCloseOnlyThemselves_data();
    void badClientsCloseOnlyThemselves();
    void monitorRestarted();
};

void TestMonitorShare::commandsThroughMonitor_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("output");
    QTest::addColumn<quint32>("frequency"); // slot 0 afterwards, kHz
    QTest::addColumn<bool>("linePace"); // the chassis answers at 19200 baud: replies in pieces

    QTest::newRow("info") << QStringList {QStringLiteral("info")} << Serial << 175250u << false;
    QTest::newRow("info at the line's pace")
        << QStringList {QStringLiteral("info")} << Serial << 175250u << true;
    QTest::newRow("info by serial number")
        << QStringList {QStringLiteral("info"), QStringLiteral("psn12345")} << Serial << 175250u
        << false;
    QTest::newRow("list") << QStringList {QStringLiteral("list")} << Serial << 175250u << false;
    QTest::newRow("check") << QStringList {QStringLiteral("check")} << QStringLiteral("OK")
                           << 175250u << false;
    QTest::newRow("set a frequency")
        << QStringList {QStringLiteral("set"), QString(), QStringLiteral("0"),
                        QStringLiteral("frequency=183.25")}
        << QStringLiteral("183.25") << 183250u << false;
    QTest::newRow("set at the line's pace")
        << QStringList {QStringLiteral("set"), QString(), QStringLiteral("0"),
                        QStringLiteral("frequency=183.25")}
        << QStringLiteral("183.25") << 183250u << true;
}

void TestMonitorShare::commandsThroughMonitor()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, output);
    QFETCH(quint32, frequency);
    QFETCH(bool, linePace);

    SharedRack rack;
    QVERIFY2(rack.start(), qPrintable(rack.monitor.events().join(QLatin1Char('\n'))));
    if (linePace)
        rack.chassis->setPacing(Sim::Pacing::LineSpeed);
    // The port is the chassis' usual one, unless the row names it otherwise.
    if (arguments.first() != QLatin1String("list") && arguments.size() == 1)
        arguments << rack.link;
    else if (arguments.size() > 1 && arguments.at(1).isEmpty())
        arguments[1] = rack.link;
    QVector<Scrape> scrapes;
    const CtlResult result = rack.runScraping(arguments, scrapes);
    QVERIFY2(result.finished, qPrintable(result.err));
    QVERIFY2(result.exitCode == 0, qPrintable(result.out + result.err));
    QVERIFY2(result.out.contains(output), qPrintable(result.out));
    QVERIFY2(!result.err.contains(QStringLiteral("занят")), qPrintable(result.err));
    verifyWatched(rack, scrapes);
    QCOMPARE(rack.chassis->slot(0).frequency, frequency);
    // The monitor's metrics show the client's change, as they show any change of the chassis.
    const QMap<QString, QString> slot0 {{QStringLiteral("serial"), Serial},
                                        {QStringLiteral("slot"), QStringLiteral("0")}};
    QTRY_COMPARE_WITH_TIMEOUT(
        sampleValue(rack.metrics(), QStringLiteral("tarsel_slot_frequency_hertz"), slot0),
        double(frequency) * 1000, WaitMs);
    QVERIFY(rack.monitor.isRunning());
}

void TestMonitorShare::backupAndRestore()
{
    SharedRack rack;
    QVERIFY2(rack.start(), qPrintable(rack.monitor.events().join(QLatin1Char('\n'))));
    const QString file = rack.work.filePath(QStringLiteral("rack1.xml"));
    QVector<Scrape> scrapes;
    CtlResult result = rack.runScraping({QStringLiteral("backup"), rack.link, file}, scrapes);
    QVERIFY2(result.exitCode == 0, qPrintable(result.out + result.err));
    QVERIFY(QFile::exists(file));
    // Changed at the chassis, then put back from the backup and stored.
    Sim::SlotSetup changed = rack.chassis->slot(0);
    changed.frequency = 191250;
    rack.chassis->setSlot(0, changed);
    result = rack.runScraping({QStringLiteral("restore"), rack.link, file}, scrapes);
    QVERIFY2(result.exitCode == 0, qPrintable(result.out + result.err));
    QCOMPARE(rack.chassis->slot(0).frequency, 175250u);
    QCOMPARE(rack.chassis->storedSlot(0).frequency, 175250u);
    verifyWatched(rack, scrapes);
}

void TestMonitorShare::firmwareUpdate()
{
    SharedRack rack;
    QVERIFY2(rack.start(), qPrintable(rack.monitor.events().join(QLatin1Char('\n'))));
    const QString file = writeFirmware(rack.work, 0x1300);
    QVERIFY(!file.isEmpty());
    QVERIFY(rack.chassis->expectFirmware(file));
    QCOMPARE(rack.scrape().firmware, QStringLiteral("1.2.0.3"));
    QVector<Scrape> scrapes;
    const CtlResult result
        = rack.runScraping({QStringLiteral("update-firmware"), rack.link, file}, scrapes);
    QVERIFY2(result.exitCode == 0, qPrintable(result.out + result.err));
    QCOMPARE(rack.chassis->firmwareVersion(), quint16(0x1300));
    // Up all along; while the update owned the line the metrics said so and no poll ran.
    int updating = 0;
    for (int i = 0; i < scrapes.size(); ++i) {
        QCOMPARE(scrapes.at(i).up, 1.0);
        if (scrapes.at(i).updating != 1)
            continue;
        ++updating;
        if (i > 0 && scrapes.at(i - 1).updating == 1)
            QCOMPARE(scrapes.at(i).exchanges, scrapes.at(i - 1).exchanges);
    }
    QVERIFY2(updating >= 2, "the update's lease was never seen in the metrics");
    // Afterwards: polled again, with the new version in the labels.
    const double before = rack.scrape().exchanges;
    QTRY_VERIFY_WITH_TIMEOUT(rack.scrape().exchanges > before, WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(rack.scrape().firmware, QStringLiteral("1.3.0.0"), WaitMs);
    QCOMPARE(rack.scrape().updating, 0.0);
}

void TestMonitorShare::clientKilled()
{
    SharedRack rack;
    QVERIFY2(rack.start(), qPrintable(rack.monitor.events().join(QLatin1Char('\n'))));
    // watch exchanges all the time: killed after each of its first lines, it dies mid-exchange.
    for (int round = 0; round < 3; ++round) {
        QProcess watch;
        watch.start(ctlPath(), onlyPorts({rack.link}) << QStringLiteral("watch") << rack.link);
        QVERIFY(watch.waitForReadyRead(WaitMs));
        watch.kill();
        watch.waitForFinished();
    }
    const double before = rack.scrape().exchanges;
    QTRY_VERIFY_WITH_TIMEOUT(rack.scrape().exchanges > before + 1, WaitMs);
    QCOMPARE(rack.scrape().up, 1.0);
    const CtlResult info = rack.ctl({QStringLiteral("info"), rack.link});
    QVERIFY2(info.exitCode == 0, qPrintable(info.err));
    QVERIFY(rack.monitor.isRunning());
}

void TestMonitorShare::updateClientKilled()
{
    SharedRack rack;
    QVERIFY2(rack.start(), qPrintable(rack.monitor.events().join(QLatin1Char('\n'))));
    const QString file = writeFirmware(rack.work, 0x1300);
    QVERIFY(rack.chassis->expectFirmware(file));
    QProcess update;
    update.start(ctlPath(),
                 onlyPorts({rack.link}) << QStringLiteral("update-firmware") << rack.link << file);
    QTRY_COMPARE_WITH_TIMEOUT(rack.scrape().updating, 1.0, WaitMs);
    update.kill();
    update.waitForFinished();
    // The line is the monitor's again; the chassis is as a pulled cable leaves it, and the
    // monitor takes it back once it answers.
    QTRY_COMPARE_WITH_TIMEOUT(rack.scrape().updating, 0.0, WaitMs);
    QVERIFY(rack.monitor.isRunning());
    rack.chassis->powerCycle();
    QTRY_COMPARE_WITH_TIMEOUT(rack.scrape().up, 1.0, WaitMs);
    const double before = rack.scrape().exchanges;
    QTRY_VERIFY_WITH_TIMEOUT(rack.scrape().exchanges > before, WaitMs);
    QVERIFY(rack.monitor.isRunning());
}

void TestMonitorShare::twoClientsAtOnce()
{
    SharedRack rack;
    QVERIFY2(rack.start(), qPrintable(rack.monitor.events().join(QLatin1Char('\n'))));
    QProcess info;
    QProcess set;
    info.start(ctlPath(), onlyPorts({rack.link}) << QStringLiteral("info") << rack.link);
    set.start(ctlPath(),
              onlyPorts({rack.link}) << QStringLiteral("set") << rack.link << QStringLiteral("0")
                                     << QStringLiteral("frequency=199.25"));
    QVERIFY(info.waitForFinished(WaitMs));
    QVERIFY(set.waitForFinished(WaitMs));
    QCOMPARE(info.exitCode(), 0);
    QCOMPARE(set.exitCode(), 0);
    QVERIFY(info.readAllStandardOutput().contains(Serial.toUtf8()));
    QCOMPARE(rack.chassis->slot(0).frequency, 199250u);
    QCOMPARE(rack.scrape().up, 1.0);
}

void TestMonitorShare::badClientsCloseOnlyThemselves_data()
{
    using namespace ShareProtocol;
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("repeat");
    QTest::addColumn<bool>("closed");

    const auto header = [](quint8 type, int length) {
        return QByteArray().append(char(type)).append(char(length >> 8)).append(char(length));
    };
    QTest::newRow("garbage") << QByteArray("\xff\x00garbage", 9) << 1 << true;
    QTest::newRow("a frame of the wrong length")
        << frame(Ports) + header(Read, 5) + "12345" << 1 << true;
    QTest::newRow("an oversized frame") << header(Write, 0xFFFF) << 1 << true;
    QTest::newRow("an exchange before attaching")
        << frame(Exchange, "\xaa\x02\xc6\xc8") << 1 << true;
    QTest::newRow("a leased write without a lease") << frame(Write, "x") << 1 << true;
    QTest::newRow("an endless stream") << QByteArray(65536, '\x5a') << 64 << true;
    // Requests whose answers are never read: answered only as far as the monitor keeps them.
    QTest::newRow("answers never read") << frame(Ports) << 200000 << false;
}

void TestMonitorShare::badClientsCloseOnlyThemselves()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, repeat);
    QFETCH(bool, closed);

    SharedRack rack;
    QVERIFY2(rack.start(), qPrintable(rack.monitor.events().join(QLatin1Char('\n'))));
    QLocalSocket bad;
    // A client that reads nothing: Qt takes no more than this from the system for it.
    bad.setReadBufferSize(1024);
    bad.connectToServer(rack.monitor.socketPath());
    QVERIFY(bad.waitForConnected(WaitMs));
    for (int i = 0; i < repeat && bad.state() == QLocalSocket::ConnectedState; ++i) {
        bad.write(bytes);
        // Without waiting for the monitor to take it: the socket holds what it does not take.
        bad.flush();
    }
    if (closed) {
        QTRY_COMPARE_WITH_TIMEOUT(bad.state(), QLocalSocket::UnconnectedState, WaitMs);
    }
    // Everyone else goes on: the monitor's polls and another client.
    const double before = rack.scrape().exchanges;
    QTRY_VERIFY_WITH_TIMEOUT(rack.scrape().exchanges > before, WaitMs);
    const CtlResult info = rack.ctl({QStringLiteral("info"), rack.link});
    QVERIFY2(info.exitCode == 0, qPrintable(info.err));
    QVERIFY(info.out.contains(Serial));
    QVERIFY(rack.monitor.isRunning());
    if (!closed) {
        QCOMPARE(bad.state(), QLocalSocket::ConnectedState);
        // The monitor stopped taking its requests once their answers went unread.
        QVERIFY(bad.bytesToWrite() > 0);
    }
}

void TestMonitorShare::monitorRestarted()
{
    SharedRack rack;
    QVERIFY2(rack.start(), qPrintable(rack.monitor.events().join(QLatin1Char('\n'))));
    QProcess watch;
    watch.start(ctlPath(), onlyPorts({rack.link}) << QStringLiteral("watch") << rack.link);
    QVERIFY(watch.waitForReadyRead(WaitMs));
    QCOMPARE(rack.monitor.terminate(), 0);
    // The client reports the loss as it reports a lost chassis (exit code 4), and ends.
    QVERIFY(watch.waitForFinished(WaitMs));
    QCOMPARE(watch.exitCode(), 4);
    MonitorProcess again(rack.work.path());
    rack.startMonitor(again);
    QVERIFY(rack.waitUntilServed(again));
    const CtlResult info = rack.ctl({QStringLiteral("info"), rack.link});
    QVERIFY2(info.exitCode == 0, qPrintable(info.err));
}

QTEST_MAIN(TestMonitorShare)
#include "tst_monitorshare.moc"
