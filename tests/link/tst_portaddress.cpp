/*
 * Feeds port names to PortAddress::parse and checks the kind, validity, host and TCP port that
 * come out. The rows cover local names, both network schemes and malformed addresses; isNetwork is
 * checked on the same names and must agree with the parsed kind. A malformed address keeps the
 * kind of its scheme and is only marked invalid, so it never turns into a local name.
 */
#include "PortAddress.h"

#include <QtTest/QtTest>

// Port names of serial device servers, in the names serial tools share.
class TestPortAddress : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void parse_data();
    void parse();
};

void TestPortAddress::parse_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("tcpPort");

    // Plain ints let the rows use an int column, with no metatype declared for the enum.
    const int local = PortAddress::Local;
    const int raw = PortAddress::RawTcp;
    const int telnet = PortAddress::Rfc2217;
    QTest::newRow("device path") << "/dev/ttyUSB0" << local << true << "" << 0;
    QTest::newRow("system port name") << "COM3" << local << true << "" << 0;
    QTest::newRow("raw, IPv4") << "socket://10.0.0.7:4001" << raw << true << "10.0.0.7" << 4001;
    QTest::newRow("telnet, host name")
        << "rfc2217://rack1.example:2001" << telnet << true << "rack1.example" << 2001;
    QTest::newRow("scheme in capitals")
        << "RFC2217://rack1:2001" << telnet << true << "rack1" << 2001;
    QTest::newRow("IPv6 literal in brackets")
        << "rfc2217://[fd00::7]:4001" << telnet << true << "fd00::7" << 4001;
    // Without brackets the last group could belong to the address as well as be the port, since
    // fd00::7:4001 is itself an IPv6 address.
    QTest::newRow("IPv6 literal without brackets")
        << "socket://fd00::7:4001" << raw << false << "" << 0;
    QTest::newRow("no TCP port") << "socket://10.0.0.7" << raw << false << "10.0.0.7" << 0;
    QTest::newRow("TCP port 0") << "socket://10.0.0.7:0" << raw << false << "10.0.0.7" << 0;
    // 65536 is one past the largest 16-bit port. Here the host is expected empty too, whereas a
    // missing port or port 0 keeps it.
    QTest::newRow("TCP port too large") << "socket://10.0.0.7:65536" << raw << false << "" << 0;
    QTest::newRow("no host") << "rfc2217://:4001" << telnet << false << "" << 0;
    QTest::newRow("a path after the port")
        << "socket://10.0.0.7:4001/x" << raw << false << "10.0.0.7" << 0;
}

void TestPortAddress::parse()
{
    QFETCH(QString, name);
    QFETCH(int, kind);
    QFETCH(bool, valid);
    QFETCH(QString, host);
    QFETCH(int, tcpPort);

    const PortAddress address = PortAddress::parse(name);
    QCOMPARE(int(address.kind), kind);
    QCOMPARE(PortAddress::isNetwork(name), kind != PortAddress::Local);
    QCOMPARE(address.valid, valid);
    // Local rows carry "" and 0 only to fill the columns; host and port are compared for network
    // kinds alone.
    if (kind != PortAddress::Local) {
        QCOMPARE(address.host, host);
        QCOMPARE(int(address.tcpPort), tcpPort);
    }
}

QTEST_GUILESS_MAIN(TestPortAddress)
#include "tst_portaddress.moc"
