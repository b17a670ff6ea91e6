/*
 * Checks how SearchSetup::from() joins the command line, the simulated ports, the settings file
 * and the system's catalog into one list of ports and one exclusion list. The expected order is
 * the system's ports, the remote ones from the settings, those given with --port and last the
 * simulated ones. Most tests only compare these lists, with port names that need not exist. One
 * runs a real search over two scripted peers, to show that a port left out of the list is not even
 * opened.
 */
#include "CommandLine.h"
#include "Commands.h"
#include "OpenWatch.h"
#include "PortCatalog.h"
#include "ScriptedPeer.h"
#include "SearchDevice.h"
#include "SearchSetup.h"
#include "TransactionInvoker.h"

#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <memory>

namespace {

// A Tarsel-X answering every identification request.
ScriptedPeer::Script tarselX()
{
    // The command is the third byte of a request, so a request needs at least three. The cast
    // keeps codes from 0x80 up comparable where char is signed. Other commands get an empty list,
    // that is, no reply.
    return [](const QByteArray &request) {
        if (quint8(request.at(2)) != CmdIdentify)
            return QList<ScriptedPeer::Reply> {};
        return QList<ScriptedPeer::Reply> {
            {ScriptedPeer::frame(CmdIdentify, QByteArray::fromHex("00000000001005000100"))}};
    };
}

// Puts a program name in front, as in argv. Arguments that do not lead to a normal run abort the
// whole test program, since QVERIFY cannot be used in a function that returns a value.
CommandLine parsed(const QStringList &arguments)
{
    CommandLine options;
    if (options.parse(QStringList {QStringLiteral("tarsel-control")} + arguments)
        != CommandLine::Run)
        qFatal("arguments not accepted");
    return options;
}

} // namespace

// What the search scans, from the options and "settings.ini". The machine's own ports are played
// by pseudo-terminals handed in as the system's catalog.
class TestSearchSetup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void systemPortsComeFirst();
    void noSystemPortsScansOnlyListedPorts();
    void exclusionsFromSettingsAndCommandLine();
    void remotePortsFromSettings_data();
    void remotePortsFromSettings();

private:
    std::unique_ptr<QTemporaryDir> dir;
    QString settingsFile;
};

// Only the path is set and no file is made, so a test that writes nothing runs without settings.
void TestSearchSetup::init()
{
    dir = std::make_unique<QTemporaryDir>();
    settingsFile = dir->filePath(QStringLiteral("settings.ini"));
}

void TestSearchSetup::systemPortsComeFirst()
{
    const SearchSetup setup
        = SearchSetup::from(parsed({"--port", "/dev/ttyUSB5"}), {"/dev/pts/90"}, settingsFile,
                            PortCatalog::fixed({"ttyS9", "ttyUSB4"}));
    QCOMPARE(setup.catalog->ports(),
             QStringList({"ttyS9", "ttyUSB4", "/dev/ttyUSB5", "/dev/pts/90"}));
    // The simulated port is in the catalog like the others and is also listed on its own.
    QCOMPARE(setup.simulatedPorts, QStringList {"/dev/pts/90"});
    QVERIFY(setup.exclusion.isEmpty());
}

// The "system" port would answer like a chassis and comes first; with --no-system-ports the
// search finds the listed one and never opens the other.
void TestSearchSetup::noSystemPortsScansOnlyListedPorts()
{
    ScriptedPeer system(tarselX());
    ScriptedPeer listed(tarselX());
    // The watches are set up before the search is queued, so that they cover its first open.
    OpenWatch systemOpens(system.portPath());
    OpenWatch listedOpens(listed.portPath());
    QVERIFY(systemOpens.isValid() && listedOpens.isValid());
    const SearchSetup setup
        = SearchSetup::from(parsed({"--no-system-ports", "--port", listed.portPath()}), {},
                            settingsFile, PortCatalog::fixed({system.portPath()}));
    QCOMPARE(setup.catalog->ports(), QStringList {listed.portPath()});

    TransactionInvoker invoker;
    auto *search = new SearchDevice(setup.catalog, setup.exclusion);
    QStringList foundOn;
    // Declared after foundOn and so destroyed before it: the connection ends while the list still
    // exists, although the invoker outlives both.
    QObject context;
    // Connected before the search is queued, so that an early result is not missed.
    connect(search, &SearchDevice::foundOn, &context,
            [&foundOn](const QString &port) { foundOn << port; });
    invoker.enqueue(search);
    QTRY_COMPARE_WITH_TIMEOUT(foundOn, QStringList {listed.portPath()}, 5000);
    // Stricter than the check on requests: a port opened and closed without a byte sent would fail
    // here.
    QCOMPARE(systemOpens.opens(), 0);
    QVERIFY(system.requests().isEmpty());
    QCOMPARE(listedOpens.opens(), 1);
}

void TestSearchSetup::remotePortsFromSettings_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("ports");

    const QString raw = QStringLiteral("socket://10.0.0.7:4002");
    const QString telnet = QStringLiteral("rfc2217://[fd00::7]:4001");
    QTest::newRow("after the system's ports, before --port")
        << QStringList {"--port", "/dev/ttyUSB5"}
        << QStringList {"ttyS9", telnet, raw, "/dev/ttyUSB5", "/dev/pts/90"};
    // The option drops ttyS9 alone; remote and simulated ports stay in their order.
    QTest::newRow("also without the system's ports")
        << QStringList {"--no-system-ports"} << QStringList {telnet, raw, "/dev/pts/90"};
}

// [ports] remote= names servers' ports the window searches with the computer's own.
void TestSearchSetup::remotePortsFromSettings()
{
    QFETCH(QStringList, options);
    QFETCH(QStringList, ports);
    {
        // The block ends the life of QSettings, which writes the file before SearchSetup reads it.
        QSettings settings(settingsFile, QSettings::IniFormat);
        // Three entries give two ports: the leading blank is expected to be cut off and the empty
        // entry skipped.
        settings.setValue(QStringLiteral("ports/remote"),
                          QStringList {" rfc2217://[fd00::7]:4001", "socket://10.0.0.7:4002", ""});
    }
    const SearchSetup setup = SearchSetup::from(parsed(options), {"/dev/pts/90"}, settingsFile,
                                                PortCatalog::fixed({"ttyS9"}));
    QCOMPARE(setup.catalog->ports(), ports);
}

void TestSearchSetup::exclusionsFromSettingsAndCommandLine()
{
    {
        QSettings settings(settingsFile, QSettings::IniFormat);
        settings.setValue(SearchSetup::ExcludeKey, QStringList {"/dev/ttyS0", "/dev/ttyUSB3"});
    }
    const SearchSetup setup = SearchSetup::from(parsed({"--exclude-port", "/dev/ttyACM1"}), {},
                                                settingsFile, PortCatalog::fixed({}));
    // Entries from the settings come first and the command line adds to them instead of replacing
    // them.
    QCOMPARE(setup.exclusion.ports(), QStringList({"/dev/ttyS0", "/dev/ttyUSB3", "/dev/ttyACM1"}));
    // The entry was stored as "/dev/ttyS0", so a bare name must match its full path.
    QVERIFY(setup.exclusion.excludes("ttyS0"));
    QVERIFY(setup.exclusion.excludes("/dev/ttyACM1"));
    QVERIFY(!setup.exclusion.excludes("ttyUSB0"));

    // A hand-written single entry reads as a list of one.
    QFile file(settingsFile);
    // Truncating removes the two entries written above, so a result of one port shows that the
    // file was read again.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("[ports]\nexclude=/dev/ttyUSB2\n");
    file.close();
    QCOMPARE(
        SearchSetup::from(parsed({}), {}, settingsFile, PortCatalog::fixed({})).exclusion.ports(),
        QStringList {"/dev/ttyUSB2"});
}

QTEST_GUILESS_MAIN(TestSearchSetup)
#include "tst_searchsetup.moc"
