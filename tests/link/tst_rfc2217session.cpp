/*
 * Feeds fixed byte sequences to an Rfc2217Session and compares what comes out, with no socket or
 * serial port involved. Incoming bytes go in through received() and come back as line data, an
 * accepted flag and a confirmed speed. Outgoing bytes pile up in the session until takeOutgoing()
 * removes them, so the tests drain that queue before checking the next step.
 */
#include "Rfc2217Session.h"

#include <QtTest/QtTest>

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

} // namespace

// The telnet layer of rfc2217:// ports, byte for byte as a server would send and take them.
class TestRfc2217Session : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fromServer_data();
    void fromServer();
    void toServer_data();
    void toServer();
    void lineRequest_data();
    void lineRequest();
};

void TestRfc2217Session::fromServer_data()
{
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<bool>("requestBefore"); // the line was asked for before the bytes came
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("confirmed");

    const int none = Rfc2217Session::NoConfirmation;
    QTest::newRow("0xFF in the line's data arrives doubled and is one byte")
        << hex("a5 ff ff 07 ff ff") << false << hex("a5 ff 07 ff") << false << none;
    // ff fd 2c is DO COM-PORT-OPTION. The block from ff fa to ff f0 carries 0x65, the server's
    // answer to a speed command, then the speed with its high byte first: 00 00 4b 00 is 0x4B00 =
    // 19200.
    QTest::newRow("server agrees and confirms the speed asked for")
        << hex("ff fd 2c ff fa 2c 65 00 00 4b 00 ff f0") << true << QByteArray() << true << 19200;
    QTest::newRow("server confirms another speed")
        << hex("ff fd 2c ff fa 2c 65 00 00 25 80 ff f0") << true << QByteArray() << true << 9600;
    // The four ff bytes collapse to two, giving 00 00 ff ff = 65535. Without undoubling, the value
    // would be misread or the block's end missed.
    QTest::newRow("a 0xFF inside the confirmation is doubled")
        << hex("ff fd 2c ff fa 2c 65 00 00 ff ff ff ff ff f0") << true << QByteArray() << true
        << 0xFFFF;
    // No DO came, so the option counts as not accepted, yet the speed 0x9600 = 38400 is still
    // taken from the block.
    QTest::newRow("line data around a confirmation")
        << hex("41 ff fa 2c 65 00 00 96 00 ff f0 42") << true << hex("41 42") << false << 38400;
    // 0x6b is a modem state notice, not a speed answer, so it must neither confirm anything nor
    // leak into the line data.
    QTest::newRow("a confirmation that never comes")
        << hex("ff fd 2c ff fa 2c 6b 00 ff f0 a5") << true << hex("a5") << true << none;
    QTest::newRow("a confirmation from before the request does not count")
        << hex("ff fd 2c ff fa 2c 65 00 00 4b 00 ff f0") << false << QByteArray() << true << none;
    QTest::newRow("server refuses the option: it stays off")
        << hex("ff fe 2c a5") << true << hex("a5") << false << none;
    QTest::newRow("other options' negotiation is no line data")
        << hex("ff fb 03 ff fd 03 ff fb 01 ff fe 01 ff fd 00 ff fb 00 ff fd 2c 55") << false
        << hex("55") << true << none;
}

void TestRfc2217Session::fromServer()
{
    QFETCH(QByteArray, received);
    QFETCH(bool, requestBefore);
    QFETCH(QByteArray, data);
    QFETCH(bool, accepted);
    QFETCH(int, confirmed);

    // Whole, and one byte at a time as a slow network hands it over.
    for (const bool byteByByte : {false, true}) {
        Rfc2217Session session;
        session.start();
        if (requestBefore)
            session.requestLine(19200);
        // Single bytes split doubled 0xFF pairs and command blocks across calls, so the parser has
        // to keep its state from one call to the next.
        if (byteByByte) {
            for (const char byte : received)
                session.received(&byte, 1);
        } else {
            session.received(received.constData(), received.size());
        }
        if (!requestBefore)
            session.requestLine(19200);
        QCOMPARE(session.takeData(), data);
        QCOMPARE(session.comPortAccepted(), accepted);
        QCOMPARE(session.confirmedBaud(), confirmed);
        QVERIFY(!session.hasFailed());
    }
}

void TestRfc2217Session::toServer_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("sent");

    QTest::newRow("plain bytes go as they are") << hex("a5 02 04 06") << hex("a5 02 04 06");
    QTest::newRow("0xFF is doubled") << hex("55 ff 03") << hex("55 ff ff 03");
    QTest::newRow("only 0xFF bytes") << hex("ff ff") << hex("ff ff ff ff");
}

void TestRfc2217Session::toServer()
{
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, sent);

    Rfc2217Session session;
    session.start();
    // Taking the offer empties the queue, so the last comparison sees the data bytes alone.
    const QByteArray offer = session.takeOutgoing();
    QVERIFY(offer.contains(hex("ff fb 2c"))); // WILL COM-PORT-OPTION
    session.sendData(data.constData(), data.size());
    QCOMPARE(session.takeOutgoing(), sent);
}

void TestRfc2217Session::lineRequest_data()
{
    QTest::addColumn<int>("baud");
    QTest::addColumn<QByteArray>("speedCommand");

    QTest::newRow("application speed") << 19200 << hex("ff fa 2c 01 00 00 4b 00 ff f0");
    QTest::newRow("boot loader speed") << 38400 << hex("ff fa 2c 01 00 00 96 00 ff f0");
}

void TestRfc2217Session::lineRequest()
{
    QFETCH(int, baud);
    QFETCH(QByteArray, speedCommand);

    Rfc2217Session session;
    // start() is not called here, so no negotiation precedes the speed command and startsWith()
    // can hold.
    session.requestLine(baud);
    const QByteArray sent = session.takeOutgoing();
    QVERIFY2(sent.startsWith(speedCommand), sent.toHex(' ').constData());
    // In order: 8 data bits, no parity, one stop bit, no flow control, DTR on, RTS on. Only their
    // presence is checked, not their sequence.
    for (const char *setting :
         {"ff fa 2c 02 08 ff f0", "ff fa 2c 03 01 ff f0", "ff fa 2c 04 01 ff f0",
          "ff fa 2c 05 01 ff f0", "ff fa 2c 05 08 ff f0", "ff fa 2c 05 0b ff f0"})
        QVERIFY2(sent.contains(hex(setting)), setting);
    // The line settings were already taken out above, so the purge of both buffers must be all
    // that is queued.
    session.purge();
    QCOMPARE(session.takeOutgoing(), hex("ff fa 2c 0c 03 ff f0"));
}

QTEST_GUILESS_MAIN(TestRfc2217Session)
#include "tst_rfc2217session.moc"
