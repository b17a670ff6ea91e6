#include "Commands.h"
#include "Port.h"
#include "ScriptedPeer.h"
#include "SerialLink.h"

#include <QtCore/QElapsedTimer>
#include <QtSerialPort/QSerialPort>
#include <QtTest/QtTest>
#include <atomic>
#include <memory>
#include <thread>

using namespace std::chrono_literals;
using Replies = QList<ScriptedPeer::Reply>;
Q_DECLARE_METATYPE(ScriptedPeer::Reply)

namespace {

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// The program's side of the line: a real serial port on the pseudo-terminal's slave.
struct Line
{
    explicit Line(ScriptedPeer::Script script)
        : peer(std::move(script))
    {
        port.setPortName(peer.portPath());
        opened = port.open(QIODevice::ReadWrite) && SerialLink(&port).setupPort();
    }
    ScriptedPeer peer;
    Port port;
    bool opened = false;
};

} // namespace

class TestSerialLink : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void checksum_data();
    void checksum();
    void sendWritesOneFrame_data();
    void sendWritesOneFrame();
    void setupOnPseudoTerminal();
    void exchange_data();
    void exchange();
    void noAnswerTransmitsTwice();
    void lateReplyIsDiscardedByNextExchange();
    void quickExchangesEachGetTheirOwnStatus();
    void incompleteForeignFrameDoesNotHoldTheRetransmission();
    void writeThatCannotLeaveFailsWithoutRetry();
    void deviceGoneEndsTheWaitAtOnce();
};

void TestSerialLink::checksum_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("expected");
    QTest::newRow("identify without data") << 4 << QByteArray() << 0x06;
    QTest::newRow("control module slot 3") << 7 << bytes({3}) << 0x0D;
    QTest::newRow("wraps modulo 256")
        << 2 << QByteArray(81, char(0xFF)) << ((0x53 + 2 + 81 * 0xFF) & 0xFF);
}

void TestSerialLink::checksum()
{
    QFETCH(int, command);
    QFETCH(QByteArray, data);
    QFETCH(int, expected);
    QCOMPARE(int(SerialLink::checksum(quint8(command), data.constData(), data.size())), expected);
}

void TestSerialLink::sendWritesOneFrame_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("frame");
    QTest::newRow("identify") << int(CmdIdentify) << QByteArray()
                              << bytes({0xA5, 0x02, 0x04, 0x06});
    QTest::newRow("control module 3")
        << int(CmdSetControlModule) << bytes({3}) << bytes({0xA5, 0x03, 0x07, 0x03, 0x0D});
    QByteArray config(81, char(0x80));
    QByteArray saveFrame = bytes({0xA5, 0x53, 0x02}) + config;
    saveFrame.append(char(quint8(0x53 + 0x02 + 81 * 0x80)));
    QTest::newRow("81 data bytes, one checksum byte") << int(CmdSaveConfig) << config << saveFrame;
}

void TestSerialLink::sendWritesOneFrame()
{
    QFETCH(int, command);
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, frame);
    Line line([](const QByteArray &) { return Replies {}; });
    QVERIFY(line.opened);
    QVERIFY(SerialLink(&line.port).send(quint8(command), data.constData(), data.size()));
    QTRY_COMPARE(line.peer.requests().size(), 1);
    QCOMPARE(line.peer.requests().first(), frame);
}

void TestSerialLink::setupOnPseudoTerminal()
{
    // A pty has no modem lines; that alone must not make the port unusable.
    Line line([](const QByteArray &) { return Replies {}; });
    QVERIFY(line.opened);
    QCOMPARE(line.port.serialPort()->baudRate(), 19200);
    QCOMPARE(line.port.serialPort()->error(), QSerialPort::NoError);
    QVERIFY(SerialLink(&line.port).setupBootPort());
    QCOMPARE(line.port.serialPort()->baudRate(), 38400);
    QCOMPARE(line.port.serialPort()->dataBits(), QSerialPort::Data8);
    QCOMPARE(line.port.serialPort()->parity(), QSerialPort::NoParity);
    QCOMPARE(line.port.serialPort()->flowControl(), QSerialPort::NoFlowControl);
}

void TestSerialLink::exchange_data()
{
    QTest::addColumn<Replies>("replies");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("transmissions");

    const QByteArray levels = bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    const QByteArray good = ScriptedPeer::frame(CmdReadSignalLevels, levels);
    QByteArray badChecksum = good;
    badChecksum[badChecksum.size() - 1] = char(badChecksum.back() + 1);

    QTest::newRow("matching reply") << Replies {{good}} << true << 1;
    QTest::newRow("reply split across reads")
        << Replies {{good.left(5)}, {good.mid(5), 30}} << true << 1;
    QTest::newRow("reply with wrong command is ignored within the same deadline")
        << Replies {{ScriptedPeer::frame(CmdReadThresholds, levels)}, {good, 50}} << true << 1;
    QTest::newRow("reply with wrong data count is ignored within the same deadline")
        << Replies {{ScriptedPeer::frame(CmdReadSignalLevels, levels.left(15))}, {good, 50}} << true
        << 1;
    QTest::newRow("garbage before a valid reply")
        << Replies {{bytes({0x00, 0x11, 0x5A}) + good}} << true << 1;
    QTest::newRow("reply with bad checksum is ignored")
        << Replies {{badChecksum}, {good, 50}} << true << 1;
    QTest::newRow("length below 2 is rejected")
        << Replies {{bytes({0xA5, 0x01, 0x03}) + QByteArray(17, 0)}, {good, 50}} << true << 1;
    // A configuration frame (81 data bytes, a start byte and a length of 64 inside them) arriving
    // in two pieces ahead of the reply: read early, its tail would make a false frame out of the
    // bytes from 0xA5 on, swallowing the real reply behind it.
    QByteArray config(81, char(0x11));
    config[40] = char(0xA5);
    config[41] = char(0x40);
    const QByteArray foreign = ScriptedPeer::frame(CmdReadConfig, config);
    QTest::newRow("long foreign frame in pieces is skipped whole")
        << Replies {{foreign.left(30)}, {foreign.mid(30) + good, 40}} << true << 1;
    QTest::newRow("only wrong replies: two transmissions, then false")
        << Replies {{ScriptedPeer::frame(CmdReadThresholds, levels)}} << false << 2;
}

// Each transmission is answered with the same replies; the link must pick the valid frame and
// leave the caller's buffer untouched otherwise.
void TestSerialLink::exchange()
{
    QFETCH(Replies, replies);
    QFETCH(bool, accepted);
    QFETCH(int, transmissions);
    Line line([replies](const QByteArray &) { return replies; });
    QVERIFY(line.opened);

    QByteArray reply(16, char(0x77));
    const bool result
        = SerialLink(&line.port).exchange(CmdReadSignalLevels, reply.data(), reply.size(), 400ms);
    QCOMPARE(result, accepted);
    QCOMPARE(line.peer.requests().size(), transmissions);
    QCOMPARE(line.peer.requests().first(), bytes({0xA5, 0x02, 0x03, 0x05}));
    if (accepted)
        QCOMPARE(reply, bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
    else
        QCOMPARE(reply, QByteArray(16, char(0x77)));
}

void TestSerialLink::noAnswerTransmitsTwice()
{
    Line line([](const QByteArray &) { return Replies {}; });
    QVERIFY(line.opened);
    quint8 status = 0;
    QElapsedTimer timer;
    timer.start();
    QVERIFY(
        !SerialLink(&line.port).exchangeForStatus(CmdSetControlModule, status, "\x03", 1, 2000ms));
    const qint64 elapsed = timer.elapsed();
    QVERIFY2(elapsed >= 3900 && elapsed < 5000, qPrintable(QString::number(elapsed)));
    QCOMPARE(line.peer.requests().size(), 2);
    QCOMPARE(line.peer.requests().at(1), bytes({0xA5, 0x03, 0x07, 0x03, 0x0D}));
}

void TestSerialLink::lateReplyIsDiscardedByNextExchange()
{
    // The chassis answers every request, but only after the first deadline has passed.
    int answered = 0;
    Line line([&answered](const QByteArray &request) {
        const quint8 command = quint8(request.at(2));
        ++answered;
        return Replies {{ScriptedPeer::frame(command, QByteArray(1, char(answered))), 500}};
    });
    QVERIFY(line.opened);
    SerialLink link(&line.port);

    quint8 status = 0;
    QVERIFY(
        link.exchangeForStatus(CmdSetThresholds, status, QByteArray(16, 0).constData(), 16, 400ms));
    // The peer, still sleeping out its first reply's delay, takes the second request in after.
    QTRY_COMPARE_WITH_TIMEOUT(line.peer.requests().size(), 2, 1000);
    QCOMPARE(int(status), 1); // the reply to the first transmission

    // The reply to the second transmission arrives after the exchange ended. The next exchange of
    // the same command and length must not take it for its own answer.
    QTest::qWait(600);
    QVERIFY(
        link.exchangeForStatus(CmdSetThresholds, status, QByteArray(16, 0).constData(), 16, 400ms));
    QTRY_COMPARE_WITH_TIMEOUT(line.peer.requests().size(), 4, 1000);
    QCOMPARE(int(status), 3);

    QTest::qWait(600);
    quint8 ignored = 0;
    QVERIFY(link.exchangeForStatus(CmdClearLatchedErrors, ignored, nullptr, 0, 1000ms));
    QCOMPARE(int(ignored), 5);
}

void TestSerialLink::quickExchangesEachGetTheirOwnStatus()
{
    // Two module settings in a row: the first is refused late (status 2, after its first deadline,
    // so the refusal to its second transmission is still under way when it ends); the second is
    // answered at once with success. The second must report success.
    std::atomic_int answered {0};
    Line line([&answered](const QByteArray &) {
        ++answered;
        if (answered <= 2)
            return Replies {{ScriptedPeer::frame(CmdSetModuleConfig, bytes({2})), 450}};
        return Replies {{ScriptedPeer::frame(CmdSetModuleConfig, bytes({0}))}};
    });
    QVERIFY(line.opened);
    SerialLink link(&line.port);
    const QByteArray payload = bytes({0x02, 0x92, 0xAC, 0x12, 0x02, 0x00});

    quint8 status = 0xFF;
    QVERIFY(link.exchangeForStatus(CmdSetModuleConfig, status, payload.constData(), 6, 400ms));
    QCOMPARE(int(status), 2);
    QTRY_COMPARE(answered.load(), 2);
    QTest::qWait(550); // the second refusal is in the input buffer by now

    QVERIFY(link.exchangeForStatus(CmdSetModuleConfig, status, payload.constData(), 6, 400ms));
    QCOMPARE(int(status), 0);
    QCOMPARE(line.peer.requests().size(), 3);
}

void TestSerialLink::incompleteForeignFrameDoesNotHoldTheRetransmission()
{
    // The first answer is a start byte and a length byte that promise 253 data bytes which never
    // come; only the second transmission is answered properly.
    int answered = 0;
    Line line([&answered](const QByteArray &) {
        ++answered;
        if (answered == 1)
            return Replies {{bytes({0xA5, 0xFF, 0x03, 0x01})}};
        return Replies {{ScriptedPeer::frame(CmdReadSignalLevels, QByteArray(16, char(7)))}};
    });
    QVERIFY(line.opened);
    QByteArray reply(16, 0);
    QVERIFY(
        SerialLink(&line.port).exchange(CmdReadSignalLevels, reply.data(), reply.size(), 300ms));
    QCOMPARE(line.peer.requests().size(), 2);
    QCOMPARE(reply, QByteArray(16, char(7)));
}

void TestSerialLink::writeThatCannotLeaveFailsWithoutRetry()
{
    // A peer that never reads: once the pty's buffers are full, frames cannot leave.
    PseudoTerminal pty;
    Port port;
    port.setPortName(pty.slavePath());
    QVERIFY(port.open(QIODevice::ReadWrite));
    SerialLink link(&port);
    QVERIFY(link.setupPort());
    const QByteArray data(253, char(0x55));
    int sent = 0;
    while (sent < 10000 && link.send(CmdSaveConfig, data.constData(), data.size()))
        ++sent;
    QVERIFY2(sent < 10000, "the pty never filled up");

    quint8 status = 0;
    QElapsedTimer timer;
    timer.start();
    QVERIFY(!link.exchangeForStatus(CmdSetControlModule, status, "\x03", 1, 2000ms));
    // One 500 ms write attempt, no second transmission and no reply wait.
    QVERIFY2(timer.elapsed() < 1500, qPrintable(QString::number(timer.elapsed())));
}

void TestSerialLink::deviceGoneEndsTheWaitAtOnce()
{
    Line line([](const QByteArray &) { return Replies {}; });
    QVERIFY(line.opened);
    QByteArray reply(16, 0);
    QElapsedTimer timer;
    timer.start();
    // A standard thread: its join is a hand-over the thread checker sees.
    std::thread unplugger([&line] {
        QThread::msleep(200);
        line.peer.unplug();
    });
    const bool result
        = SerialLink(&line.port)
              .exchange(CmdReadSignalLevels, reply.data(), reply.size(), SerialLink::NoDeadline);
    unplugger.join();
    QVERIFY(!result);
    QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
}

QTEST_GUILESS_MAIN(TestSerialLink)
#include "tst_seriallink.moc"
