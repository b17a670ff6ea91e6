#include "Commands.h"
#include "DeviceSearch.h"
#include "ExchangeHarness.h"
#include "IdentifyReplies.h"
#include "PortCatalog.h"
#include "TransactionInvoker.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QTcpServer>
#include <QtTest/QtTest>
#include <memory>
#include <vector>

using namespace ExchangeHarness;

namespace {

bool canOpen(const QString &path)
{
    QSerialPort port;
    port.setPortName(path);
    return port.open(QIODevice::ReadWrite);
}

// Peers on pseudo-terminals; a null script stands for a port that stays silent.
struct Peers
{
    explicit Peers(const QList<Replies> &answers)
    {
        for (const Replies &replies : answers)
            peers.push_back(std::make_unique<ScriptedPeer>(identifyingWith(replies)));
    }
    QStringList paths() const
    {
        QStringList paths;
        for (const auto &peer : peers)
            paths << peer->portPath();
        return paths;
    }
    ScriptedPeer &at(int i) { return *peers[size_t(i)]; }

    std::vector<std::unique_ptr<ScriptedPeer>> peers;
};

// A running search as the window keeps it, with what it handed over and reported.
struct Recorder
{
    explicit Recorder(DeviceSearch &search)
    {
        QObject::connect(&search, &DeviceSearch::found, &context,
                         [this](const FoundPort &chassis) { found.push_back(chassis); });
        QObject::connect(&search, &DeviceSearch::passFinished, &context,
                         [this](const PortProblems &problems) { passes << problems; });
    }
    QStringList foundPorts() const
    {
        QStringList ports;
        for (const FoundPort &chassis : found)
            ports << chassis.port;
        return ports;
    }

    QObject context;
    std::vector<FoundPort> found;
    QList<PortProblems> passes;
};

QList<PortProblem::Kind> kindsFor(const PortProblems &problems, const QString &port)
{
    QList<PortProblem::Kind> kinds;
    for (const PortProblem &problem : problems)
        if (problem.port == port)
            kinds << problem.kind;
    return kinds;
}

} // namespace

class TestDeviceSearch : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void silentPortsAreWaitedForTogether();
    void chassisAreHandedOverInTheOrderOfTheCatalog();
    void capacityLimitsTheHandOvers();
    void portThatFailsItsFullReadTwiceRests();
    void destroyingTheSearchEndsItsProbes();
    void oneDeviceUnderSeveralNamesIsProbedOnce();
    void aliasOfAHandedOverPortIsNeverProbed();
    void silentPortIsProbedLessOften();
    void unreachableServerRestsLikeASilentPort();
    void expectedChassisPortRestsBriefly();
    void quietRestGrowsToItsCeiling_data();
    void quietRestGrowsToItsCeiling();
};

// A port where a chassis is expected (the monitor's known chassis after a restart) keeps its rest
// at the first length: with a first rest of 1.5 s the fifth probe comes about 8.5 s after the
// start, where a port nobody expects rests 3 s, then 6 s, and is probed the fifth time after 14 s.
void TestDeviceSearch::expectedChassisPortRestsBriefly()
{
    Peers peers(QList<Replies> {Replies()});
    const QString port = peers.paths().at(0);
    DeviceSearch search(PortCatalog::fixed({port}));
    search.setPassPause(20);
    search.setQuietRest(1500, 60000);
    search.expectChassisOn(port);
    search.start();
    QTRY_VERIFY_WITH_TIMEOUT(peers.at(0).requests().size() >= 5, 12000);
}

// A serial device server that refuses the connection is named with its reason while it is still
// asked, then rests as a silent port does.
void TestDeviceSearch::unreachableServerRestsLikeASilentPort()
{
    QTcpServer listener;
    QVERIFY(listener.listen(QHostAddress::LocalHost));
    const QString port = QStringLiteral("socket://127.0.0.1:%1").arg(listener.serverPort());
    listener.close();
    DeviceSearch search(PortCatalog::fixed({port}));
    search.setPassPause(20);
    search.setQuietRest(1500, 1500);
    Recorder recorder(search);
    search.start();
    QTRY_VERIFY_WITH_TIMEOUT(recorder.passes.size() >= 5, 8000);
    const QList<PortProblem::Kind> refused {PortProblem::Unreachable};
    QCOMPARE(kindsFor(recorder.passes.at(0), port), refused);
    QCOMPARE(kindsFor(recorder.passes.at(1), port), refused);
    for (int pass = 2; pass < 5; ++pass)
        QCOMPARE(kindsFor(recorder.passes.at(pass), port),
                 QList<PortProblem::Kind> {PortProblem::Quiet});
}

// Four silent ports cost one identification window, not four; every port gets one request.
void TestDeviceSearch::silentPortsAreWaitedForTogether()
{
    Peers peers(
        {{}, {{TarselXReply}}, {}, {{TarselReply}}, {}, {{TarselXReply}}, {}, {{TarselReply}}});
    QElapsedTimer timer;
    timer.start();
    PortProblems problems;
    const std::vector<FoundPort> found
        = DeviceSearch::searchOnce(PortCatalog::fixed(peers.paths()), PortExclusion(), &problems);
    const qint64 elapsed = timer.elapsed();

    QCOMPARE(int(found.size()), 4);
    const QStringList paths = peers.paths();
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(found[size_t(i)].port, paths.at(2 * i + 1));
        QCOMPARE(found[size_t(i)].type, i % 2 ? SearchDevice::Tarsel : SearchDevice::TarselX);
        QVERIFY(found[size_t(i)].invoker);
        // The chassis' port stays open in its own invoker.
        QVERIFY(!canOpen(paths.at(2 * i + 1)));
    }
    for (int i = 0; i < 8; ++i)
        QCOMPARE(peers.at(i).requests().size(), 1);
    QVERIFY(problems.isEmpty());
    // One port after another, the four silent windows alone would take 4000 ms.
    QVERIFY2(elapsed < 3500, qPrintable(QString::number(elapsed)));
}

// A chassis listed first is handed over first, even when one listed later answers sooner.
void TestDeviceSearch::chassisAreHandedOverInTheOrderOfTheCatalog()
{
    Peers peers({{{TarselXReply, 400}}, {{TarselReply}}, {}});
    DeviceSearch search(PortCatalog::fixed(peers.paths()));
    Recorder recorder(search);
    search.start();
    QTRY_COMPARE_WITH_TIMEOUT(int(recorder.found.size()), 2, 5000);
    QCOMPARE(recorder.foundPorts(), peers.paths().mid(0, 2));
    QCOMPARE(recorder.found[0].type, SearchDevice::TarselX);
    QCOMPARE(recorder.found[1].type, SearchDevice::Tarsel);
}

// A window with one free tab takes one chassis; the others are let go (their ports closed) and no
// pass runs until a tab is free again.
void TestDeviceSearch::capacityLimitsTheHandOvers()
{
    Peers peers({{{TarselXReply}}, {{TarselReply}}});
    DeviceSearch search(PortCatalog::fixed(peers.paths()));
    search.setPassPause(100);
    Recorder recorder(search);
    search.setCapacity(1);
    search.start();
    QTRY_COMPARE_WITH_TIMEOUT(recorder.passes.size(), 1, 5000);
    QCOMPARE(recorder.foundPorts(), QStringList {peers.paths().at(0)});
    QCOMPARE(search.capacity(), 0);
    QVERIFY(canOpen(peers.paths().at(1)));
    QTest::qWait(400);
    QCOMPARE(recorder.passes.size(), 1);
    QCOMPARE(peers.at(1).requests().size(), 1);

    search.setCapacity(1);
    QTRY_COMPARE_WITH_TIMEOUT(int(recorder.found.size()), 2, 5000);
    QCOMPARE(recorder.found[1].port, peers.paths().at(1));
    QCOMPARE(peers.at(0).requests().size(), 1); // held by the first chassis' invoker
}

void TestDeviceSearch::portThatFailsItsFullReadTwiceRests()
{
    Peers peers({{{TarselReply}}});
    const QString port = peers.paths().at(0);
    DeviceSearch search(PortCatalog::fixed({port}));
    search.setPassPause(50);
    search.setRestPeriod(1500);
    Recorder recorder(search);
    search.start();
    QTRY_COMPARE_WITH_TIMEOUT(int(recorder.found.size()), 1, 5000);
    recorder.found.clear(); // its full read failed: the chassis is let go
    search.fullReadFailed(port);
    QTRY_COMPARE_WITH_TIMEOUT(int(recorder.found.size()), 1, 5000);
    recorder.found.clear();
    search.fullReadFailed(port);
    const int requests = peers.at(0).requests().size();
    QCOMPARE(requests, 2);
    recorder.passes.clear();

    // Resting: passes go on without opening it and say why.
    QTRY_VERIFY_WITH_TIMEOUT(recorder.passes.size() >= 2, 5000);
    QCOMPARE(kindsFor(recorder.passes.first(), port),
             QList<PortProblem::Kind> {PortProblem::Resting});
    QCOMPARE(peers.at(0).requests().size(), requests);
    QVERIFY(recorder.found.empty());
    // After the rest it is tried again.
    QTRY_COMPARE_WITH_TIMEOUT(int(recorder.found.size()), 1, 5000);
    QCOMPARE(peers.at(0).requests().size(), requests + 1);
}

void TestDeviceSearch::destroyingTheSearchEndsItsProbes()
{
    Peers peers({{}, {}, {}, {{TarselReply, 700}}});
    auto search = std::make_unique<DeviceSearch>(PortCatalog::fixed(peers.paths()));
    Recorder recorder(*search);
    search->start();
    QTRY_COMPARE(peers.at(0).requests().size(), 1);
    QTRY_COMPARE(peers.at(3).requests().size(), 1);

    QElapsedTimer timer;
    timer.start();
    search.reset();
    const qint64 elapsed = timer.elapsed();
    QCoreApplication::sendPostedEvents();
    // The probes ran side by side: one window, not four.
    QVERIFY2(elapsed < 1800, qPrintable(QString::number(elapsed)));
    QVERIFY(recorder.found.empty());
    for (const QString &path : peers.paths())
        QVERIFY(canOpen(path));
}

// A link beside its device, a link to the link and the device itself: one probe, one chassis,
// under the first name.
void TestDeviceSearch::oneDeviceUnderSeveralNamesIsProbedOnce()
{
    Peers peers({{{TarselXReply}}});
    QTemporaryDir links;
    QVERIFY(links.isValid());
    const QString byId = links.filePath(QStringLiteral("usb-adapter-if00-port0"));
    const QString linkToLink = links.filePath(QStringLiteral("chassis"));
    QVERIFY(QFile::link(peers.paths().at(0), byId));
    QVERIFY(QFile::link(byId, linkToLink));

    PortProblems problems;
    const std::vector<FoundPort> found = DeviceSearch::searchOnce(
        PortCatalog::fixed({byId, peers.paths().at(0), linkToLink, byId}), PortExclusion(),
        &problems);
    QCOMPARE(int(found.size()), 1);
    QCOMPARE(found.front().port, byId);
    QCOMPARE(peers.at(0).requests().size(), 1);
    QVERIFY(problems.isEmpty());
}

// The system would let a second name open the device again (always as root, whatever exclusive
// access says): a pass leaves a chassis' device alone under every name while its invoker lives.
void TestDeviceSearch::aliasOfAHandedOverPortIsNeverProbed()
{
    Peers peers({{{TarselXReply}}});
    QTemporaryDir links;
    QVERIFY(links.isValid());
    const QString alias = links.filePath(QStringLiteral("alias"));
    QVERIFY(QFile::link(peers.paths().at(0), alias));
    DeviceSearch search(PortCatalog::fixed({peers.paths().at(0), alias}));
    search.setPassPause(20);
    Recorder recorder(search);
    search.start();
    QTRY_COMPARE_WITH_TIMEOUT(int(recorder.found.size()), 1, 5000);
    recorder.passes.clear();

    QTRY_VERIFY_WITH_TIMEOUT(recorder.passes.size() >= 3, 5000);
    QCOMPARE(peers.at(0).requests().size(), 1);
    // Nothing to say about a port that serves a chassis.
    for (const PortProblems &problems : qAsConst(recorder.passes))
        QVERIFY(problems.isEmpty());
    QCOMPARE(int(recorder.found.size()), 1);

    // Once the chassis is let go, its device is probed again.
    recorder.found.clear();
    QTRY_COMPARE_WITH_TIMEOUT(int(recorder.found.size()), 1, 5000);
    QCOMPARE(peers.at(0).requests().size(), 2);
}

// A port that opens and stays silent rests between probes after its second silence, and says so
// every pass while it rests and when it is probed again.
void TestDeviceSearch::silentPortIsProbedLessOften()
{
    Peers peers(QList<Replies> {Replies()});
    const QString port = peers.paths().at(0);
    DeviceSearch search(PortCatalog::fixed({port}));
    search.setPassPause(20);
    search.setQuietRest(1500, 1500);
    Recorder recorder(search);
    search.start();
    QTRY_VERIFY_WITH_TIMEOUT(recorder.passes.size() >= 5, 8000);
    // The first silence may be a chassis switched on late: nothing said, probed again next pass.
    QCOMPARE(kindsFor(recorder.passes.at(0), port), QList<PortProblem::Kind>());
    for (int pass = 1; pass < 5; ++pass)
        QCOMPARE(kindsFor(recorder.passes.at(pass), port),
                 QList<PortProblem::Kind> {PortProblem::Quiet});
    QCOMPARE(peers.at(0).requests().size(), 2);

    // After its rest it is probed again, and stays quiet.
    QTRY_COMPARE_WITH_TIMEOUT(peers.at(0).requests().size(), 3, 5000);
    const int passes = recorder.passes.size();
    QTRY_VERIFY_WITH_TIMEOUT(recorder.passes.size() > passes, 5000);
    QCOMPARE(kindsFor(recorder.passes.last(), port), QList<PortProblem::Kind> {PortProblem::Quiet});
}

void TestDeviceSearch::quietRestGrowsToItsCeiling_data()
{
    QTest::addColumn<int>("silences");
    QTest::addColumn<bool>("servedBefore");
    QTest::addColumn<int>("restMs");
    QTest::newRow("first silence: no rest") << 1 << false << 0;
    QTest::newRow("second silence: the first rest") << 2 << false << 4000;
    QTest::newRow("third: twice that") << 3 << false << 8000;
    QTest::newRow("fifth") << 5 << false << 32000;
    QTest::newRow("sixth reaches the ceiling") << 6 << false << 60000;
    QTest::newRow("a year of silence: still the ceiling") << 1000000 << false << 60000;
    // A chassis that restarts, or is switched off and on, is back within seconds.
    QTest::newRow("a chassis' port: first silence") << 1 << true << 0;
    QTest::newRow("a chassis' port: the first rest") << 2 << true << 4000;
    QTest::newRow("a chassis' port: no longer later") << 6 << true << 4000;
}

void TestDeviceSearch::quietRestGrowsToItsCeiling()
{
    QFETCH(int, silences);
    QFETCH(bool, servedBefore);
    QFETCH(int, restMs);
    QCOMPARE(DeviceSearch::quietRestMs(silences, servedBefore, DeviceSearch::DefaultQuietRestMs,
                                       DeviceSearch::DefaultQuietCeilingMs),
             restMs);
}

QTEST_GUILESS_MAIN(TestDeviceSearch)
#include "tst_devicesearch.moc"
