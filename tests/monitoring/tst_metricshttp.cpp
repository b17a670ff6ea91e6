// The metrics' HTTP server: the listening address an operator may write, and clients that connect
// and say nothing, which must not keep a scrape from being answered.

#include "ChassisMetrics.h"
#include "MetricsHttpServer.h"
#include "MonitorProcess.h"

#include <QtCore/QDeadlineTimer>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QtTest>
#include <memory>
#include <vector>

namespace {

// One scrape over plain HTTP/1.0: the whole reply once the server has closed the connection, or
// what arrived when `deadline` expired.
QByteArray scrape(quint16 port, const QDeadlineTimer &deadline)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    // On failure the reply is empty, which a caller sees just as it sees a connection closed
    // without a byte.
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return QByteArray();
    // This queues the request; waiting for the reply below also sends it. The blank line ends the
    // request, and with HTTP/1.0 the server's closing of the connection marks the end of the
    // reply.
    socket.write("GET /metrics HTTP/1.0\r\n\r\n");
    QByteArray reply;
    while (!deadline.hasExpired() && socket.state() == QAbstractSocket::ConnectedState) {
        // The wait is at least 1 ms, since a negative value would mean waiting without limit. If
        // it returns without data, the loop simply checks the deadline and the connection again.
        socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        reply += socket.readAll();
    }
    // The server may have closed the connection before the loop was entered or looked again; what
    // had arrived by then is still in the socket's buffer.
    return reply + socket.readAll();
}

} // namespace

class TestMetricsHttp : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void listenAddress_data();
    void listenAddress();
    void idleClientsLeaveScrapes_data();
    void idleClientsLeaveScrapes();
    void accessList_data();
    void accessList();
};

void TestMetricsHttp::listenAddress_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("address"); // empty: refused
    QTest::newRow("IPv4 and port") << "0.0.0.0:9738"
                                   << "0.0.0.0:9738";
    QTest::newRow("loopback and port") << "127.0.0.1:19742"
                                       << "127.0.0.1:19742";
    // A port without an address must not open the server to the network: it is completed with the
    // loopback address.
    QTest::newRow("a bare port is this computer only") << "19742"
                                                       << "127.0.0.1:19742";
    QTest::newRow("port 0") << "0"
                            << "";
    QTest::newRow("port beyond 65535") << "127.0.0.1:65536"
                                       << "";
    QTest::newRow("no port") << "127.0.0.1"
                             << "";
    QTest::newRow("a host name") << "localhost:9738"
                                 << "";
    QTest::newRow("an octet beyond 255") << "256.0.0.1:9738"
                                         << "";
    // This row and the two suffix rows are written in the library's own syntax. They must be
    // refused here, so that an operator's text cannot switch on more than one plain address and
    // port.
    QTest::newRow("a list of addresses") << "127.0.0.1:9738,0.0.0.0:9739"
                                         << "";
    QTest::newRow("the library's TLS suffix") << "127.0.0.1:9738s"
                                              << "";
    QTest::newRow("the library's redirect suffix") << "9738r"
                                                   << "";
    QTest::newRow("a leading space") << " 127.0.0.1:9738"
                                     << "";
    QTest::newRow("IPv6 without brackets") << "::1:9738"
                                           << "";
    // The same text is accepted or refused depending on whether the server has IPv6, so the
    // expected result is asked for at run time.
    QTest::newRow("IPv6 in brackets")
        << "[::1]:9738" << (MetricsHttpServer::hasIpv6() ? "[::1]:9738" : "");
}

void TestMetricsHttp::listenAddress()
{
    QFETCH(QString, text);
    QFETCH(QString, address);
    QString error;
    QCOMPARE(MetricsHttpServer::listenAddress(text, &error), address);
    if (address.isEmpty()) {
        // The message has to quote the text as it was written, so that the operator can see what
        // was refused.
        QVERIFY(error.contains(text));
        // The one row that starts with a bracket is well formed, so the only ground for refusing
        // it is missing IPv6, and the message has to say so.
        if (text.startsWith(QLatin1Char('[')))
            QVERIFY2(error.contains(QStringLiteral("без IPv6")), qPrintable(error));
    }

    // tarselctl refuses the same at once, with the message, as a bad command line; what it takes
    // it prints as the address it listens on (tried on loopback only).
    if (!address.isEmpty() && !address.startsWith(QLatin1String("127.0.0.1:")))
        return;
    QTemporaryDir work;
    MonitorProcess monitor(work.path());
    const quint16 port = freeLoopbackPort();
    // Puts a free port in place of the sample one, so that the monitor can listen beside whatever
    // else is running: with free port 40123, "19742" becomes "40123" and "localhost:9738" becomes
    // "localhost:40123". Texts that do not match, such as those with a suffix, go through as they
    // stand.
    const QString own = text.endsWith(QLatin1String(":9738")) || text == QLatin1String("19742")
        ? QString(text).replace(QRegularExpression(QStringLiteral("(9738|19742)$")),
                                QString::number(port))
        : text;
    monitor.start({QStringLiteral("--metrics-listen"), own});
    if (address.isEmpty()) {
        QCOMPARE(monitor.waitForExit(), 2);
        // The two messages are added up because the reason depends on the row; a sum of 1 means
        // that one of them was given, once.
        QVERIFY2(monitor.countEvents(QStringLiteral("Неверный адрес"))
                         + monitor.countEvents(QStringLiteral("без IPv6"))
                     == 1,
                 qPrintable(monitor.events().join(QLatin1Char('\n'))));
    } else {
        QString expected;
        QVERIFY(!MetricsHttpServer::listenAddress(own, &expected).isEmpty());
        expected = QStringLiteral("Метрики: http://%1/metrics")
                       .arg(MetricsHttpServer::listenAddress(own, &expected));
        QTRY_COMPARE_WITH_TIMEOUT(monitor.countEvents(expected), 1, 10000);
        QCOMPARE(monitor.terminate(), 0);
    }
}

void TestMetricsHttp::idleClientsLeaveScrapes_data()
{
    QTest::addColumn<int>("idleClients");
    QTest::addColumn<QByteArray>("sent"); // what each idle client sends before it falls silent
    QTest::addColumn<int>("requestTimeoutMs");
    QTest::addColumn<bool>("idleStillHeld");
    // Idle clients within the workers: the scrape is answered while they are all still held,
    // however long the server would give them.
    QTest::newRow("idle clients, one worker left")
        << MetricsHttpServer::WorkerCount - 1 << QByteArray() << 60000 << true;
    // The request breaks off inside a header name, without the blank line that would end it, so
    // the server has to go on waiting. The 40 clients must leave a worker free for the scrape to
    // be answered.
    QTest::newRow("40 half-sent requests")
        << 40 << QByteArray("GET /metrics HTTP/1.1\r\nHost: 127.0.0.1\r\nAcc") << 60000 << true;
    // More than workers: the request timeout drops idle clients, and the scrape is answered.
    QTest::newRow("more idle clients than workers")
        << MetricsHttpServer::WorkerCount + 2 << QByteArray("GET /met")
        << MetricsHttpServer::RequestTimeoutMs << false;
}

void TestMetricsHttp::idleClientsLeaveScrapes()
{
    QFETCH(int, idleClients);
    QFETCH(QByteArray, sent);
    QFETCH(int, requestTimeoutMs);
    QFETCH(bool, idleStillHeld);
    ChassisMetrics metrics;
    ChassisReading reading;
    reading.model = QStringLiteral("Tarsel-X");
    reading.serial = QStringLiteral("PSN000051170");
    reading.port = QStringLiteral("/dev/ttyUSB0");
    // One good poll gives the metrics a chassis to show, so that the reply can be checked for its
    // contents and not just its status.
    metrics.recordGoodPoll(reading);
    MetricsHttpServer server(metrics);
    server.setRequestTimeoutMs(requestTimeoutMs);
    const quint16 port = freeLoopbackPort();
    QVERIFY2(server.start(QStringLiteral("127.0.0.1:%1").arg(port)),
             qPrintable(server.errorString()));

    // Holding the sockets here keeps the connections open through the scrape. They are declared
    // after the server and so close before it is destroyed.
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    for (int i = 0; i < idleClients; ++i) {
        idle.push_back(std::make_unique<QTcpSocket>());
        idle.back()->connectToHost(QHostAddress::LocalHost, port);
        // Connecting, and sending if there is something to send, is finished for one client before
        // the next begins, so the scrape comes after all of them.
        QVERIFY(idle.back()->waitForConnected(5000));
        if (!sent.isEmpty()) {
            idle.back()->write(sent);
            QVERIFY(idle.back()->waitForBytesWritten(5000));
        }
    }
    // The longest an idle client can hold a worker is one request timeout; a scrape waits at most
    // for that once its own worker is free.
    const QDeadlineTimer deadline(idleStillHeld ? 30000 : 2 * requestTimeoutMs + 5000);
    // Where the clients stay held, the 30 s deadline is shorter than their 60 s request timeout,
    // so a reply in time cannot be owed to a timeout having freed a worker. Otherwise two timeouts
    // and 5 s are allowed.
    const QByteArray reply = scrape(port, deadline);
    QVERIFY2(reply.startsWith("HTTP/1.1 200") || reply.startsWith("HTTP/1.0 200"),
             reply.constData());
    QVERIFY(reply.contains("tarsel_chassis_up{model=\"Tarsel-X\",serial=\"PSN000051170\""));
    if (idleStillHeld) {
        for (const auto &socket : idle) {
            // No event loop runs here, so a socket would not notice that the server had closed it.
            // A wait of 0 ms takes in what has already happened, without delay.
            socket->waitForReadyRead(0);
            QCOMPARE(socket->state(), QAbstractSocket::ConnectedState);
            // An unread byte would mean that the server had answered an unfinished request, with
            // an error for instance, instead of waiting for the rest.
            QCOMPARE(socket->bytesAvailable(), 0);
        }
    }
}

void TestMetricsHttp::accessList_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("list"); // empty: refused
    // Read for accepted lists only; in the refused rows the value has no effect, as the test
    // returns before the scrape.
    QTest::addColumn<bool>("loopbackServed");
    QTest::newRow("one address") << "127.0.0.1"
                                 << "+127.0.0.1" << true;
    QTest::newRow("a network and an address") << "10.1.0.0/16,127.0.0.0/8"
                                              << "+10.1.0.0/16,+127.0.0.0/8" << true;
    QTest::newRow("others only") << "192.0.2.10,10.0.0.0/8"
                                 << "+192.0.2.10,+10.0.0.0/8" << false;
    QTest::newRow("a host name") << "localhost"
                                 << "" << false;
    QTest::newRow("an octet beyond 255") << "10.0.0.256"
                                         << "" << false;
    QTest::newRow("a prefix beyond 32") << "10.0.0.0/33"
                                        << "" << false;
    // An accepted entry is handed on with a "+" put before it. A sign in the operator's text is
    // refused, so that an entry cannot turn from allowing into denying.
    QTest::newRow("the library's own sign") << "-10.0.0.0/8"
                                            << "" << false;
    QTest::newRow("an empty entry") << "127.0.0.1,"
                                    << "" << false;
    // An empty text is an error and does not mean that everyone is allowed.
    QTest::newRow("nothing") << ""
                             << "" << false;
}

void TestMetricsHttp::accessList()
{
    QFETCH(QString, text);
    QFETCH(QString, list);
    QFETCH(bool, loopbackServed);
    QString error;
    QCOMPARE(MetricsHttpServer::accessList(text, &error), list);
    if (list.isEmpty()) {
        // The quotation marks make this check count for the empty text as well: any message
        // contains an empty string, but only one that quotes the text contains «».
        QVERIFY2(error.contains(QStringLiteral("«%1»").arg(text)), qPrintable(error));
        // tarselctl refuses it at once, as a bad command line.
        QTemporaryDir work;
        MonitorProcess monitor(work.path());
        monitor.start({QStringLiteral("--metrics-listen"), QString::number(freeLoopbackPort()),
                       QStringLiteral("--metrics-allow"), text});
        QCOMPARE(monitor.waitForExit(), 2);
        // The message obtained in this process has to be the one the program prints, word for word
        // and once.
        QCOMPARE(monitor.countEvents(error), 1);
        return;
    }

    ChassisMetrics metrics;
    MetricsHttpServer server(metrics);
    const quint16 port = freeLoopbackPort();
    // The accepted list goes in as listenAddress() has no part in it: the server still listens on
    // loopback, and the list alone decides whether the client is served.
    QVERIFY2(server.start(QStringLiteral("127.0.0.1:%1").arg(port), list),
             qPrintable(server.errorString()));
    const QByteArray reply = scrape(port, QDeadlineTimer(10000));
    // A client outside the list is closed without a byte.
    QCOMPARE(reply.startsWith("HTTP/1.1 200") || reply.startsWith("HTTP/1.0 200"), loopbackServed);
    if (!loopbackServed)
        QCOMPARE(reply, QByteArray());
}

QTEST_GUILESS_MAIN(TestMetricsHttp)
#include "tst_metricshttp.moc"
