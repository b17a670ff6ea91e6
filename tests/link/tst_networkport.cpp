#include "Port.h"

#include <QtCore/QThread>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QtTest>
#include <atomic>
#include <future>
#include <memory>
#include <thread>

namespace {

// A serial device server stand-in on its own thread, on 127.0.0.1: it accepts one connection,
// sends `bytes` after `delayMs` and then holds the connection, reading nothing, until destroyed.
class DelayedServer
{
public:
    DelayedServer(QByteArray bytes, int delayMs)
    {
        std::promise<quint16> listening;
        port = listening.get_future();
        thread = std::thread([this, bytes, delayMs, listening = std::move(listening)]() mutable {
            QTcpServer server;
            listening.set_value(server.listen(QHostAddress::LocalHost) ? server.serverPort() : 0);
            if (!server.isListening() || !server.waitForNewConnection(10000))
                return;
            std::unique_ptr<QTcpSocket> client(server.nextPendingConnection());
            QThread::msleep(unsigned(delayMs));
            if (!bytes.isEmpty()) {
                client->write(bytes);
                client->waitForBytesWritten(5000);
            }
            while (!stopping)
                QThread::msleep(10);
        });
    }

    ~DelayedServer()
    {
        stopping = true;
        thread.join();
    }

    // The name a Port opens the server's port by.
    QString portName(const QString &scheme = QStringLiteral("socket"))
    {
        if (tcpPort == 0)
            tcpPort = port.get();
        return QStringLiteral("%1://127.0.0.1:%2").arg(scheme).arg(tcpPort);
    }

private:
    std::future<quint16> port;
    quint16 tcpPort = 0;
    std::atomic_bool stopping {false};
    std::thread thread;
};

} // namespace

// A Port over a connection to a serial device server, against a local stand-in for the server.
class TestNetworkPort : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void waitWithoutLimitEndsWithTheInput();
    void lineFailureIsTheErrorString_data();
    void lineFailureIsTheErrorString();
};

// -1 waits until input comes, as on a local port, rather than not at all.
void TestNetworkPort::waitWithoutLimitEndsWithTheInput()
{
    const QByteArray reply = QByteArrayLiteral("\xA5\x02\x04\x06");
    // Late enough that the wait has begun when the bytes come.
    DelayedServer server(reply, 300);
    Port port;
    port.setPortName(server.portName());
    QVERIFY2(port.open(QIODevice::ReadWrite), qPrintable(port.openProblem().errorText));
    QVERIFY(port.waitForReadyRead(-1));
    QCOMPARE(port.readAll(), reply);
}

Q_DECLARE_METATYPE(Port::LineMode)

void TestNetworkPort::lineFailureIsTheErrorString_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<Port::LineMode>("mode");
    QTest::addColumn<QString>("reason");
    QTest::newRow("telnet server that never takes up the option")
        << QStringLiteral("rfc2217") << Port::LineMode::Application
        << QStringLiteral("сервер не поддерживает RFC 2217 (COM-PORT-OPTION)");
    QTest::newRow("raw TCP: the boot loader's speed is out of reach")
        << QStringLiteral("socket") << Port::LineMode::BootLoader
        << QStringLiteral("сервер в режиме TCP (socket://) держит свою скорость линии: скорость "
                          "загрузчика (38400 бод) недоступна");
}

// A line that cannot be set says why, in the words the tool prints when it gives up on the port.
void TestNetworkPort::lineFailureIsTheErrorString()
{
    QFETCH(QString, scheme);
    QFETCH(Port::LineMode, mode);
    QFETCH(QString, reason);
    DelayedServer server(QByteArray(), 0);
    Port port;
    port.setPortName(server.portName(scheme));
    QVERIFY2(port.open(QIODevice::ReadWrite), qPrintable(port.openProblem().errorText));
    QVERIFY(!port.configure(mode));
    QCOMPARE(port.errorString(), reason);
}

QTEST_GUILESS_MAIN(TestNetworkPort)
#include "tst_networkport.moc"
