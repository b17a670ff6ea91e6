// The monitor through the faults the window survives: each row checks that the chassis is kept
// (noise, a lost reply) or dropped and taken back once the fault is gone (silence, a device that
// goes away and comes back), through the metrics, the events on standard error and the daily
// event log. The metrics file passes promtool's checks.

#include "MonitorProcess.h"
#include "MonitoredRack.h"
#include "SimulatedChassis.h"

#include <QtCore/QDate>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <cmath>

using Sim::SimulatedChassis;

namespace {

constexpr int WaitMs = 30000;

// NoiseWithStartByte is kept apart from Noise because a stray start byte can pass for the
// beginning of a reply, while other bytes before a reply can simply be skipped.
enum class Fault { Noise, NoiseWithStartByte, DroppedReply, Silence, Unplug };

// A monitor of one simulated chassis behind a stable path, its metrics in a file.
class Fixture
{
public:
    Fixture()
        : chassis(std::make_unique<SimulatedChassis>(rack()))
        , link(work.filePath(QStringLiteral("rack1")))
        , textfile(work.filePath(QStringLiteral("tarsel.prom")))
        , monitor(work.path())
    {
        // The link has to lead to the port before the monitor starts. The monitor is given the
        // link and not the port itself, so a replacement chassis on another port can appear under
        // the same path.
        pointLink(link, chassis->slavePath());
        monitor.start({QStringLiteral("--port"), link, QStringLiteral("--no-metrics-listen"),
                       QStringLiteral("--metrics-textfile"), textfile});
    }

    QByteArray metricsText() const
    {
        QFile file(textfile);
        // The file is missing until the monitor first writes it; the empty text then makes
        // metric() return -1, and the waits simply try again.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    double metric(const QString &name) const
    {
        const double value = sampleValue(metricsText(), name, {{QStringLiteral("serial"), Serial}});
        // -1 stands for a sample that is not there. It equals neither 0 nor 1, so a missing metric
        // cannot pass for "no failures" or for "chassis down".
        return std::isnan(value) ? -1 : value;
    }
    int logStarts() const
    {
        QFile log(
            QDir(work.filePath(QStringLiteral("logs")))
                .filePath(
                    QStringLiteral("%1_%2.log")
                        .arg(Serial, QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")))));
        if (!log.open(QIODevice::ReadOnly | QIODevice::Text))
            return -1;
        return QString::fromUtf8(log.readAll())
            .count(QStringLiteral("Начало работы с устройством"));
    }

    // The order of the members matters: the folder comes first because the paths and the monitor
    // are built from it, and the monitor comes last so that it is destroyed before the chassis and
    // the folder it uses.
    QTemporaryDir work;
    std::unique_ptr<SimulatedChassis> chassis;
    const QString link;
    const QString textfile;
    MonitorProcess monitor;
};

} // namespace

Q_DECLARE_METATYPE(Fault)

class TestMonitorFaults : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void faults_data();
    void faults();
    void metricsPassPromtool();
};

void TestMonitorFaults::faults_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<bool>("lost");
    QTest::newRow("noise before every reply") << Fault::Noise << false;
    QTest::newRow("noise with a start byte before a reply") << Fault::NoiseWithStartByte << false;
    QTest::newRow("one reply dropped") << Fault::DroppedReply << false;
    QTest::newRow("silent, then answering again") << Fault::Silence << true;
    QTest::newRow("unplugged, then plugged in again") << Fault::Unplug << true;
}

void TestMonitorFaults::faults()
{
    QFETCH(Fault, fault);
    QFETCH(bool, lost);
    Fixture f;
    const QString up = QStringLiteral("tarsel_chassis_up");
    const QString exchanges = QStringLiteral("tarsel_chassis_exchanges_total");
    const QString failed = QStringLiteral("tarsel_chassis_failed_exchanges_total");
    QTRY_COMPARE_WITH_TIMEOUT(f.metric(up), 1.0, WaitMs);
    // The starting point for the faults that must not lose the chassis: with 12 exchanges here,
    // the test waits below for 17, by which time the fault has been met and got over.
    const double before = f.metric(exchanges);

    switch (fault) {
    case Fault::Noise:
        // The -1 puts the noise before every reply, while the 1 in the next case spends it on a
        // single reply.
        f.chassis->setNoise(QByteArray::fromHex("00ff135a"), -1);
        break;
    case Fault::NoiseWithStartByte:
        f.chassis->setNoise(QByteArray::fromHex("a5"), 1);
        break;
    case Fault::DroppedReply:
        f.chassis->dropReplies(1);
        break;
    case Fault::Silence:
        f.chassis->setSilent(true);
        break;
    case Fault::Unplug:
        f.chassis->unplug();
        break;
    }

    if (!lost) {
        QTRY_VERIFY_WITH_TIMEOUT(f.metric(exchanges) >= before + 5, WaitMs);
        QCOMPARE(f.metric(up), 1.0);
        // A reply found behind noise, or obtained by asking again, must not count as a failed
        // exchange, though the chassis may well have been asked twice.
        QCOMPARE(f.metric(failed), 0.0);
        QCOMPARE(f.monitor.countEvents(QStringLiteral("потеряна")), 0);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(f.metric(up), 0.0, WaitMs);
        QVERIFY(f.metric(failed) >= 1);
        QCOMPARE(f.monitor.countEvents(QStringLiteral("Связь с устройством %1").arg(Serial)), 1);
        if (fault == Fault::Silence) {
            f.chassis->setSilent(false);
        } else {
            // The new chassis is created before the old one is destroyed, and it has a port of its
            // own, so the link must be pointed at it before the monitor can find it.
            f.chassis = std::make_unique<SimulatedChassis>(rack());
            QVERIFY(pointLink(f.link, f.chassis->slavePath()));
        }
        QTRY_COMPARE_WITH_TIMEOUT(f.metric(up), 1.0, WaitMs);
    }
    QVERIFY(f.monitor.isRunning());
    // The monitor is stopped before the events and the log are counted, so that nothing more can
    // be written between the checks.
    QCOMPARE(f.monitor.terminate(), 0);
    // A chassis that was lost is found anew and its log begins work a second time; one that was
    // kept must show a single start in both places.
    const int starts = lost ? 2 : 1;
    QCOMPARE(f.monitor.countEvents(QStringLiteral("Найдено устройство Tarsel-X %1").arg(Serial)),
             starts);
    QCOMPARE(f.logStarts(), starts);
}

void TestMonitorFaults::metricsPassPromtool()
{
    const QString promtool = QStandardPaths::findExecutable(QStringLiteral("promtool"));
    QVERIFY2(!promtool.isEmpty(), "promtool is not installed (Debian package prometheus)");
    Fixture f;
    f.chassis->setNotResponding(4, true);
    // Waiting for slot 4 makes sure that the file handed to promtool already has the metrics of
    // slots in it, a module that does not respond among them.
    QTRY_COMPARE_WITH_TIMEOUT(sampleValue(f.metricsText(),
                                          QStringLiteral("tarsel_slot_not_responding"),
                                          {{QStringLiteral("slot"), QStringLiteral("4")}}),
                              1.0, WaitMs);
    QProcess check;
    // The complaints of promtool are wanted in the failure message whichever stream they are
    // written to.
    check.setProcessChannelMode(QProcess::MergedChannels);
    check.start(promtool, {QStringLiteral("check"), QStringLiteral("metrics")});
    check.write(f.metricsText());
    // promtool reads its standard input to the end; without closing it the check would go on
    // waiting and waitForFinished() would time out.
    check.closeWriteChannel();
    QVERIFY(check.waitForFinished());
    QVERIFY2(check.exitCode() == 0, check.readAll().constData());
    QCOMPARE(f.monitor.terminate(), 0);
}

QTEST_GUILESS_MAIN(TestMonitorFaults)
#include "tst_monitorfaults.moc"
