/*
 * Checks which port names a PortExclusion list covers. A plain file and a symbolic link to it,
 * made once in a temporary directory, play a device and its second name; the table then pairs
 * lists with port names, and each pair is put to excludes(). Other rows use network addresses and
 * bare system names, which need nothing on disk. The last test makes a link only after its list
 * has been built.
 */
#include "PortExclusion.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

// Which names an exclusion list covers. Paths under a temporary directory stand in for devices, so
// no device of the machine is touched.
class TestPortExclusion : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this before the other slots, so device and link are set by the time
    // matching_data() builds its rows from them.
    void initTestCase();
    void matching_data();
    void matching();
    void linkMadeAfterTheListStillMatches();

private:
    // Shared by all tests and removed with its contents when the test object is destroyed.
    QTemporaryDir dir;
    QString device;
    QString link;
};

void TestPortExclusion::initTestCase()
{
    QVERIFY(dir.isValid());
    device = dir.filePath(QStringLiteral("ttyUSB0"));
    QFile file(device);
    // Opening for writing creates the file, which gives the link a target that exists.
    QVERIFY(file.open(QIODevice::WriteOnly));
    link = dir.filePath(QStringLiteral("usb-adapter-if00-port0"));
    QVERIFY(QFile::link(device, link));
}

void TestPortExclusion::matching_data()
{
    QTest::addColumn<QStringList>("excluded");
    QTest::addColumn<QString>("port");
    QTest::addColumn<bool>("excludes");

    QTest::newRow("empty list excludes nothing") << QStringList() << "ttyUSB3" << false;
    QTest::newRow("same device path") << QStringList {device} << device << true;
    // No file named ttyUSB1 is made, so this also covers a port path that leads nowhere.
    QTest::newRow("other device path") << QStringList {device} << dir.filePath("ttyUSB1") << false;
    QTest::newRow("link in the list, device path listed") << QStringList {link} << device << true;
    QTest::newRow("device path in the list, link listed") << QStringList {device} << link << true;
    QTest::newRow("path with a redundant component")
        << QStringList {dir.path() + "/./ttyUSB0"} << device << true;
    // The first entry matches nothing and the second matches only through the link, so the search
    // has to go past a miss and still resolve names.
    QTest::newRow("one of several entries") << QStringList {"ttyACM5", device} << link << true;
    QTest::newRow("server port, same name")
        << QStringList {"socket://10.0.0.7:4001"} << "socket://10.0.0.7:4001" << true;
    // Scheme and host are compared without regard to case, though the TCP port and the scheme must
    // still agree, as the next two rows show.
    QTest::newRow("server port, scheme and host in another case")
        << QStringList {"RFC2217://Rack1.Example:4001"} << "rfc2217://rack1.example:4001" << true;
    QTest::newRow("server port, other TCP port")
        << QStringList {"socket://10.0.0.7:4001"} << "socket://10.0.0.7:4002" << false;
    QTest::newRow("server port, same address in the other mode")
        << QStringList {"socket://10.0.0.7:4001"} << "rfc2217://10.0.0.7:4001" << false;
    // Cleaning a path folds a double slash into one, which would turn the port's address into
    // exactly this entry. The row makes sure addresses aren't compared that way.
    QTest::newRow("server port is no path")
        << QStringList {"socket:/10.0.0.7:4001"} << "socket://10.0.0.7:4001" << false;
    QTest::newRow("surrounding blanks of an entry are ignored")
        << QStringList {" " + device + " "} << device << true;
#ifdef Q_OS_WIN
    QTest::newRow("port name in another case") << QStringList {"com3"} << "COM3" << true;
    QTest::newRow("device namespace prefix") << QStringList {"COM3"} << "\\\\.\\COM3" << true;
    QTest::newRow("other port name") << QStringList {"COM3"} << "COM4" << false;
#else
    // The catalog lists system ports by name; operators write the device path.
    QTest::newRow("name listed, path excluded")
        << QStringList {"/dev/ttyUSB7"} << "ttyUSB7" << true;
    QTest::newRow("path listed, name excluded")
        << QStringList {"ttyUSB7"} << "/dev/ttyUSB7" << true;
    // Case counts in device names here, unlike the com3 row for Windows.
    QTest::newRow("names differ in case") << QStringList {"ttyusb7"} << "ttyUSB7" << false;
#endif
}

void TestPortExclusion::matching()
{
    QFETCH(QStringList, excluded);
    QFETCH(QString, port);
    QFETCH(bool, excludes);
    QCOMPARE(PortExclusion(excluded).excludes(port), excludes);
}

// An adapter's /dev/serial/by-id link appears only when it is plugged in, after the list was read.
void TestPortExclusion::linkMadeAfterTheListStillMatches()
{
    const QString later = dir.filePath(QStringLiteral("plugged-in-later"));
    // The link doesn't exist yet, so the entry leads nowhere and the first check must be false.
    // The same object has to answer true once the link is made, which rules out resolving entries
    // only at construction.
    const PortExclusion exclusion({later});
    QVERIFY(!exclusion.excludes(device));
    QVERIFY(QFile::link(device, later));
    QVERIFY(exclusion.excludes(device));
}

QTEST_GUILESS_MAIN(TestPortExclusion)
#include "tst_portexclusion.moc"
