#include "Commands.h"
#include "ExchangeHarness.h"
#include "IdentifyReplies.h"
#include "OpenWatch.h"
#include "PortCatalog.h"
#include "SearchDevice.h"
#include "SerialLink.h"
#include "TransactionInvoker.h"
#include "interfaces/GetAllDeviceInfo.h"
#include "tarselx/TransactionFabric.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <memory>
#include <mutex>
#include <optional>

using namespace ExchangeHarness;
Q_DECLARE_METATYPE(ScriptedPeer::Reply)

namespace {

QString portNameOf(const QString &path)
{
    QSerialPort reference;
    reference.setPortName(path);
    return reference.portName();
}

// Reports, from the worker, the state in which the search left the invoker's port.
class PortProbe : public Interfaces::Transaction
{
    Q_OBJECT
public:
    void run(Port *port, CancelFlag) override
    {
        Q_EMIT observed(port->portName(), port->isOpen(),
                        port->serialPort() ? port->serialPort()->baudRate() : 0);
    }

Q_SIGNALS:
    void observed(QString name, bool open, qint32 baudRate);
};

struct PortState
{
    QString name;
    bool open = false;
    qint32 baudRate = 0;
};

// A catalog whose passes are scripted; it notes when each pass began.
class ScriptedCatalog : public PortCatalog
{
public:
    explicit ScriptedCatalog(QList<QStringList> passes)
        : passes(std::move(passes))
    {
        clock.start();
    }

    QStringList ports() const override
    {
        std::lock_guard<std::mutex> lock(mutex);
        const int pass = started.size();
        started << clock.elapsed();
        return passes.value(qMin(pass, passes.size() - 1));
    }

    QList<qint64> passStarts() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return started;
    }

private:
    const QList<QStringList> passes;
    QElapsedTimer clock;
    mutable std::mutex mutex;
    mutable QList<qint64> started;
};

// A search on an invoker of its own, as the main window runs it; outcomes arrive queued in the
// test thread like they reach the GUI.
struct Search
{
    explicit Search(std::shared_ptr<const PortCatalog> catalog,
                    PortExclusion exclusion = PortExclusion())
        : invoker(std::make_unique<TransactionInvoker>())
    {
        auto *search = new SearchDevice(std::move(catalog), std::move(exclusion));
        QObject::connect(search, &SearchDevice::found, &context,
                         [this](SearchDevice::DeviceType type) { found << type; });
        QObject::connect(search, &SearchDevice::foundOn, &context,
                         [this](const QString &port) { foundOn << port; });
        QObject::connect(search, &SearchDevice::passFinished, &context,
                         [this](const PortProblems &problems) { passes << problems; });
        invoker->enqueue(search);
    }

    // Runs a probe after the search and returns what it saw.
    void probe()
    {
        auto *probe = new PortProbe;
        QObject::connect(probe, &PortProbe::observed, &context,
                         [this](const QString &name, bool open, qint32 baudRate) {
                             state = {name, open, baudRate};
                             probed = true;
                         });
        invoker->enqueue(probe);
    }

    QObject context;
    std::unique_ptr<TransactionInvoker> invoker;
    QList<SearchDevice::DeviceType> found;
    QStringList foundOn;
    QList<PortProblems> passes;
    PortState state;
    bool probed = false;
};

bool canOpen(const QString &path)
{
    Port port;
    port.setPortName(path);
    return port.open(QIODevice::ReadWrite);
}

} // namespace

class TestSearchDevice : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void identification_data();
    void identification();
    void unusablePortIsSkippedAtOnce_data();
    void unusablePortIsSkippedAtOnce();
    void passesUseFreshListsAfterAPause();
    void destroyingTheInvokerEndsTheSearch_data();
    void destroyingTheInvokerEndsTheSearch();
    void foundChassisIsReadOnTheSamePort();
    void excludedPortIsNeverOpened_data();
    void excludedPortIsNeverOpened();
    void passReportsPortsItCouldNotUse();
    void bootLoaderIsListenedToForTheCallersWindow();
};

void TestSearchDevice::identification_data()
{
    QTest::addColumn<Replies>("replies");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("type");

    QTest::newRow("2-byte reply: Tarsel")
        << Replies {{TarselReply}} << true << int(SearchDevice::Tarsel);
    QTest::newRow("10-byte reply 00 00 00 00 00 10 05 00 01 00: Tarsel-X")
        << Replies {{TarselXReply}} << true << int(SearchDevice::TarselX);
    // At 19200 baud the 14 bytes arrive in pieces; the first may already hold 6 bytes or more.
    QTest::newRow("Tarsel-X reply split after 8 bytes")
        << Replies {{TarselXReply.left(8)}, {TarselXReply.mid(8), 60}} << true
        << int(SearchDevice::TarselX);
    QTest::newRow("Tarsel-X reply split after 3 bytes")
        << Replies {{TarselXReply.left(3)}, {TarselXReply.mid(3), 60}} << true
        << int(SearchDevice::TarselX);
    QTest::newRow("garbage before the reply")
        << Replies {{bytes({0x00, 0x13, 0xFF}) + TarselReply}} << true << int(SearchDevice::Tarsel);
    QTest::newRow("a rejected frame, then a valid one in the same window")
        << Replies {{ScriptedPeer::frame(CmdIdentify, bytes({1, 2, 3}))}, {TarselXReply, 200}}
        << true << int(SearchDevice::TarselX);

    const auto rejected = [](const char *name, const QByteArray &reply) {
        QTest::newRow(name) << Replies {{reply}} << false << -1;
    };
    QByteArray other = TarselXInfo;
    other[6] = 0x06;
    rejected("10-byte reply of model 6: not a chassis", ScriptedPeer::frame(CmdIdentify, other));
    other = TarselXInfo;
    other[8] = 0x02;
    rejected("10-byte reply of revision 2: not a chassis", ScriptedPeer::frame(CmdIdentify, other));
    other = TarselXInfo;
    other[9] = 0x01;
    rejected("10-byte reply of variant 1: not a chassis", ScriptedPeer::frame(CmdIdentify, other));
    rejected("3 data bytes", ScriptedPeer::frame(CmdIdentify, bytes({1, 2, 3})));
    rejected("reply to another command", ScriptedPeer::frame(CmdReadSignalLevels, bytes({1, 2})));
    QByteArray badChecksum = TarselReply;
    badChecksum[badChecksum.size() - 1] = char(badChecksum.back() ^ 0x01);
    rejected("bad checksum", badChecksum);
    QTest::newRow("silent port") << Replies {} << false << -1;
}

// The port under test comes first in the catalog, a Tarsel second: a port that does not identify
// as a chassis is given up after its one request and the 1000 ms window, and the scan goes on.
void TestSearchDevice::identification()
{
    QFETCH(Replies, replies);
    QFETCH(bool, accepted);
    QFETCH(int, type);
    ScriptedPeer underTest(identifyingWith(replies));
    ScriptedPeer fallback(identifyingWith({{TarselReply}}));
    QElapsedTimer timer;
    timer.start();
    Search search(PortCatalog::fixed({underTest.portPath(), fallback.portPath()}));

    QTRY_COMPARE_WITH_TIMEOUT(search.found.size(), 1, 5000);
    const qint64 elapsed = timer.elapsed();
    search.probe();
    QTRY_VERIFY(search.probed);

    QCOMPARE(underTest.requests(), QList<QByteArray> {bytes({0xA5, 0x02, 0x04, 0x06})});
    if (accepted) {
        QCOMPARE(int(search.found.first()), type);
        QCOMPARE(search.state.name, portNameOf(underTest.portPath()));
        QVERIFY(fallback.requests().isEmpty());
    } else {
        QCOMPARE(search.found.first(), SearchDevice::Tarsel);
        QCOMPARE(search.state.name, portNameOf(fallback.portPath()));
        QVERIFY2(elapsed >= 950, qPrintable(QString::number(elapsed)));
        QVERIFY(canOpen(underTest.portPath())); // closed again after its window
    }
    QVERIFY(search.state.open);
    QCOMPARE(search.state.baudRate, 19200);
}

void TestSearchDevice::unusablePortIsSkippedAtOnce_data()
{
    QTest::addColumn<bool>("heldByAnotherInvoker");
    QTest::newRow("port held open by another chassis' invoker") << true;
    QTest::newRow("path that does not exist") << false;
}

void TestSearchDevice::unusablePortIsSkippedAtOnce()
{
    QFETCH(bool, heldByAnotherInvoker);
    ScriptedPeer connected(identifyingWith({{TarselXReply}}));
    ScriptedPeer next(identifyingWith({{TarselReply}}));
    std::unique_ptr<Search> first;
    QString unusable = QStringLiteral("/nonexistent/tty-none");
    if (heldByAnotherInvoker) {
        first = std::make_unique<Search>(PortCatalog::fixed({connected.portPath()}));
        QTRY_COMPARE(first->found.size(), 1);
        unusable = connected.portPath();
    }

    // Listed three times: three reply windows spent on it would take at least 3000 ms.
    QElapsedTimer timer;
    timer.start();
    Search search(PortCatalog::fixed({unusable, unusable, unusable, next.portPath()}));
    QTRY_COMPARE_WITH_TIMEOUT(search.found.size(), 1, 6000);

    // Nothing was sent to the unusable port and no 1000 ms window was spent on it.
    QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(search.found.first(), SearchDevice::Tarsel);
    QCOMPARE(connected.requests().size(), heldByAnotherInvoker ? 1 : 0);
}

void TestSearchDevice::passesUseFreshListsAfterAPause()
{
    ScriptedPeer silent(identifyingWith({}));
    ScriptedPeer arriving(identifyingWith({{TarselXReply}}));
    auto catalog = std::make_shared<ScriptedCatalog>(
        QList<QStringList> {{silent.portPath()}, {silent.portPath(), arriving.portPath()}});
    Search search(catalog);

    QTRY_COMPARE_WITH_TIMEOUT(search.found.size(), 1, 6000);
    QCOMPARE(search.found.first(), SearchDevice::TarselX);
    // One request per port and pass, no retransmission within a pass.
    QCOMPARE(silent.requests().size(), 2);
    const QList<qint64> starts = catalog->passStarts();
    QCOMPARE(starts.size(), 2);
    // The silent port's window and the pause lie between the two passes.
    QVERIFY2(starts.at(1) - starts.at(0) >= 1950, qPrintable(QString::number(starts.at(1))));
}

void TestSearchDevice::destroyingTheInvokerEndsTheSearch_data()
{
    QTest::addColumn<bool>("duringPortAttempt");
    QTest::newRow("during a port attempt") << true;
    QTest::newRow("during the pause between passes") << false;
}

void TestSearchDevice::destroyingTheInvokerEndsTheSearch()
{
    QFETCH(bool, duringPortAttempt);
    ScriptedPeer silent(identifyingWith({}));
    ScriptedPeer chassis(identifyingWith({{TarselReply}}));
    const QStringList ports
        = duringPortAttempt ? QStringList {silent.portPath(), chassis.portPath()} : QStringList {};
    auto catalog
        = std::make_shared<ScriptedCatalog>(QList<QStringList> {ports, {chassis.portPath()}});
    Search search(catalog);
    if (duringPortAttempt)
        QTRY_COMPARE(silent.requests().size(), 1);
    else
        QTRY_COMPARE(catalog->passStarts().size(), 1);

    QElapsedTimer timer;
    timer.start();
    search.invoker.reset();
    const qint64 elapsed = timer.elapsed();
    QCoreApplication::sendPostedEvents();

    // The 1000 ms window or the 1000 ms pause, not both.
    QVERIFY2(elapsed < 1800, qPrintable(QString::number(elapsed)));
    QVERIFY(search.found.isEmpty());
    QVERIFY(chassis.requests().isEmpty());
    QCOMPARE(catalog->passStarts().size(), 1);
}

void TestSearchDevice::foundChassisIsReadOnTheSamePort()
{
    ScriptedPeer chassis(answering({
        {CmdIdentify, TarselXInfo},
        {CmdReadConfig, QByteArray(81, 0x01)},
        {CmdReadErrors, QByteArray(12, 0)},
        {CmdReadThresholds, QByteArray(16, 0x20)},
        {CmdReadSignalLevels, QByteArray(16, 0x30)},
    }));
    Search search(PortCatalog::fixed({chassis.portPath()}));
    QTRY_COMPARE(search.found.size(), 1);
    QCOMPARE(search.found.first(), SearchDevice::TarselX);

    auto *read = TarselX::TransactionFabric().createGetAllDeviceInfo();
    std::optional<Interfaces::GetAllDeviceInfo::Response> response;
    QObject::connect(
        read, &Interfaces::GetAllDeviceInfo::success, &search.context,
        [&response](const Interfaces::GetAllDeviceInfo::Response &r) { response = r; });
    search.invoker->enqueue(read);
    QTRY_VERIFY(response.has_value());

    QCOMPARE(quint16(response->info.hardwareId.model), quint16(5));
    QCOMPARE(quint16(response->info.firmwareVersion), quint16(0x1000));
    QCOMPARE(int(response->thresholdLevels[15]), 0x20);
    const QList<QByteArray> requests = chassis.requests();
    QCOMPARE(requests.size(), 6);
    QCOMPARE(requests.at(0), requests.at(1)); // the search's and the read's identification
}

void TestSearchDevice::excludedPortIsNeverOpened_data()
{
    QTest::addColumn<bool>("listedByLink");
    QTest::addColumn<bool>("excludedByLink");
    QTest::newRow("excluded by the path the catalog lists") << false << false;
    QTest::newRow("listed by its device path, excluded by a link to it") << false << true;
    QTest::newRow("listed by a link, excluded by its device path") << true << false;
}

// The excluded port comes first and would answer like a chassis; the search never opens it and
// finds the chassis behind it.
void TestSearchDevice::excludedPortIsNeverOpened()
{
    QFETCH(bool, listedByLink);
    QFETCH(bool, excludedByLink);
    ScriptedPeer excluded(identifyingWith({{TarselXReply}}));
    ScriptedPeer chassis(identifyingWith({{TarselReply}}));
    QTemporaryDir links;
    const QString link = links.filePath(QStringLiteral("by-id-chassis"));
    QVERIFY(QFile::link(excluded.portPath(), link));
    OpenWatch excludedOpens(excluded.portPath());
    OpenWatch chassisOpens(chassis.portPath());
    QVERIFY(excludedOpens.isValid() && chassisOpens.isValid());

    Search search(
        PortCatalog::fixed({listedByLink ? link : excluded.portPath(), chassis.portPath()}),
        PortExclusion({excludedByLink ? link : excluded.portPath()}));
    QTRY_COMPARE_WITH_TIMEOUT(search.found.size(), 1, 5000);

    QCOMPARE(search.found.first(), SearchDevice::Tarsel);
    QCOMPARE(search.foundOn, QStringList {chassis.portPath()});
    QCOMPARE(excludedOpens.opens(), 0);
    QVERIFY(excluded.requests().isEmpty());
    QCOMPARE(chassisOpens.opens(), 1);
}

// Each pass ends with the ports that took no part: excluded, missing, held elsewhere. A port that
// opened is not reported, even when nothing answered on it.
void TestSearchDevice::passReportsPortsItCouldNotUse()
{
    ScriptedPeer held(identifyingWith({{TarselXReply}}));
    ScriptedPeer silent(identifyingWith({}));
    ScriptedPeer excluded(identifyingWith({{TarselReply}}));
    Search holder(PortCatalog::fixed({held.portPath()}));
    QTRY_COMPARE(holder.found.size(), 1);

    const QString missing = QStringLiteral("/nonexistent/ttyUSB9");
    Search search(
        PortCatalog::fixed({missing, excluded.portPath(), held.portPath(), silent.portPath()}),
        PortExclusion({excluded.portPath()}));
    QTRY_COMPARE_WITH_TIMEOUT(search.passes.size(), 1, 4000);

    const PortProblems problems = search.passes.first();
    QCOMPARE(problems.size(), 3);
    QCOMPARE(problems.at(0).port, missing);
    QCOMPARE(problems.at(0).kind, PortProblem::Missing);
    QVERIFY(!problems.at(0).errorText.isEmpty());
    QCOMPARE(problems.at(1).port, excluded.portPath());
    QCOMPARE(problems.at(1).kind, PortProblem::Excluded);
    // Readable and writable for this user, but locked by the other connection.
    QCOMPARE(problems.at(2).port, held.portPath());
    QCOMPARE(problems.at(2).kind, PortProblem::Busy);
    QCOMPARE(silent.requests().size(), 1);
    QVERIFY(search.found.isEmpty());
}

// A port where a boot loader asks for blocks is heard out for as long as the caller gives it (the
// check gives a longer window than the search), not just for the search's window.
void TestSearchDevice::bootLoaderIsListenedToForTheCallersWindow()
{
    constexpr int Window = 3 * SearchDevice::ReplyWindowMs;
    // A request for block 0, as a boot loader sends it.
    QByteArray request
        = bytes({BootLoader::Start, BootLoader::KindRequest, 0, 0, 0, 0, 0, 0, 0, 0});
    const quint16 crc = SerialLink::bootCrc(request.constData() + 1, 9);
    request += bytes({crc & 0xFF, crc >> 8});
    // The first request falls into the identification window; the next one comes after it and
    // after the search's own window, within the caller's.
    ScriptedPeer loader(
        identifyingWith({{request}, {request, Window + 3 * SearchDevice::ReplyWindowMs / 2}}));
    Port port;
    SearchDevice::DeviceType type = SearchDevice::Tarsel;
    PortProblems problems;
    QVERIFY(!SearchDevice::tryPort(&port, loader.portPath(), type, problems, Window));
    QCOMPARE(problems.size(), 1);
    QCOMPARE(problems.at(0).kind, PortProblem::WaitingForFirmware);
    QVERIFY(!port.isOpen());
}

QTEST_GUILESS_MAIN(TestSearchDevice)
#include "tst_searchdevice.moc"
