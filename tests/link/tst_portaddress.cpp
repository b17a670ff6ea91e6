/*
 * Checks that a port name is split into kind, host and TCP port, and that an address is written
 * back in one canonical spelling. Each `_data` slot fills a table, and Qt Test runs the slot of
 * the same name once per row. The first pair covers which names are accepted and what is left in
 * the fields of a rejected one; the second feeds canonical names back through the parser.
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
    void canonicalName_data();
    void canonicalName();
};

void TestPortAddress::parse_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("tcpPort");

    // Held as int to match the "kind" column, so the enum needs no metatype declaration.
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
    // With colons in the address itself, nothing marks where the port begins; the name is rejected
    // but still counts as raw TCP.
    QTest::newRow("IPv6 literal without brackets")
        << "socket://fd00::7:4001" << raw << false << "" << 0;
    QTest::newRow("no TCP port") << "socket://10.0.0.7" << raw << false << "10.0.0.7" << 0;
    QTest::newRow("TCP port 0") << "socket://10.0.0.7:0" << raw << false << "10.0.0.7" << 0;
    // One past 65535, the largest 16-bit port. Unlike the row for port 0, this one expects an
    // empty host.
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
    // A malformed network name must still count as network, so it is never taken for a device
    // path.
    QCOMPARE(PortAddress::isNetwork(name), kind != PortAddress::Local);
    QCOMPARE(address.valid, valid);
    // Local rows carry "" and 0 only to fill the columns; neither is compared.
    if (kind != PortAddress::Local) {
        QCOMPARE(address.host, host);
        QCOMPARE(int(address.tcpPort), tcpPort);
    }
}

void TestPortAddress::canonicalName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("canonical");

    QTest::newRow("IPv6 in capitals keeps its brackets") << "rfc2217://[FD00::7]:4001"
                                                         << "rfc2217://[fd00::7]:4001";
    QTest::newRow("IPv6 loopback, raw") << "SOCKET://[::1]:7000"
                                        << "socket://[::1]:7000";
    QTest::newRow("host name in lower case") << "Socket://Rack1.Example:4001"
                                             << "socket://rack1.example:4001";
    QTest::newRow("IPv4") << "rfc2217://10.0.0.7:4001"
                          << "rfc2217://10.0.0.7:4001";
    // An invalid address has no reliable parts to rebuild a name from, so the input must come back
    // unchanged.
    QTest::newRow("malformed: as given") << "socket://fd00::7:4001"
                                         << "socket://fd00::7:4001";
    QTest::newRow("local: as given") << "/dev/ttyUSB0"
                                     << "/dev/ttyUSB0";
}

// The canonical name is a name of the same port: it parses back to the same address.
void TestPortAddress::canonicalName()
{
    QFETCH(QString, name);
    QFETCH(QString, canonical);

    const PortAddress address = PortAddress::parse(name);
    QCOMPARE(address.canonicalName(), canonical);
    const PortAddress again = PortAddress::parse(canonical);
    QCOMPARE(again.valid, address.valid);
    QCOMPARE(again.kind, address.kind);
    QCOMPARE(again.host, address.host);
    QCOMPARE(again.tcpPort, address.tcpPort);
    // Canonicalizing twice changes nothing: "[FD00::7]" becomes "[fd00::7]" and then stays so.
    QCOMPARE(again.canonicalName(), canonical);
}

QTEST_GUILESS_MAIN(TestPortAddress)
#include "tst_portaddress.moc"
