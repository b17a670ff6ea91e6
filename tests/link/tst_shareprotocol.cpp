// The monitor's endpoint protocol: frames taken whole however they arrive, and every frame a
// connection cannot go on after refused at its first wrong byte.

#include "ShareProtocol.h"

#include <QtTest/QtTest>

using namespace ShareProtocol;

namespace {

// Writes the type and a big-endian 16-bit length without the payload it announces. Rows can so
// claim a length that frame() will not build: MaxPayload + 1 is 4097, 0x1001, sent as the bytes 10
// 01.
QByteArray header(quint8 type, int length)
{
    QByteArray bytes;
    bytes.append(char(type)).append(char(quint8(length >> 8))).append(char(quint8(length)));
    return bytes;
}

const QByteArray Identify = QByteArray::fromHex("aa02c6c8");

} // namespace

// Both data-driven tests feed raw bytes to a fresh Reader and call next() until it stops returning
// Taken. What it stops with, NeedMore or Malformed, tells a connection that waits from one that
// has ended.
class TestShareProtocol : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void framesAreTakenWhole_data();
    void framesAreTakenWhole();
    void badFramesEndTheConnection_data();
    void badFramesEndTheConnection();
    void wireValues();
    void tooLongPayloadIsNotFramed();
};

void TestShareProtocol::framesAreTakenWhole_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("pieceSize");
    QTest::addColumn<QList<int>>("types");
    QTest::addColumn<QByteArray>("lastPayload");

    const QByteArray exchange = frame(Exchange, Identify);
    QTest::newRow("one exchange in one piece")
        << exchange << 100 << QList<int> {Exchange} << Identify;
    QTest::newRow("one exchange a byte at a time")
        << exchange << 1 << QList<int> {Exchange} << Identify;
    // The exchange is 3 header bytes and 4 payload bytes, so pieces of 3 arrive as the bare
    // header, three payload bytes and the last one.
    QTest::newRow("the header split from the payload")
        << exchange << 3 << QList<int> {Exchange} << Identify;
    QTest::newRow("two frames in one piece")
        << frame(Ports) + exchange << 100 << QList<int> {Ports, Exchange} << Identify;
    QTest::newRow("a frame without payload")
        << frame(Lease) << 1 << QList<int> {Lease} << QByteArray();
    const QByteArray longest(MaxPayload, 'x');
    // 3 + 4096 bytes in pieces of 1000 take five appends, the last of 99 bytes.
    QTest::newRow("the longest write")
        << frame(Write, longest) << 1000 << QList<int> {Write} << longest;
    // Six of the seven bytes: next() has to answer NeedMore after each of them, and no type is
    // taken.
    QTest::newRow("an incomplete frame waits")
        << exchange.left(exchange.size() - 1) << 1 << QList<int> {} << QByteArray();
}

void TestShareProtocol::framesAreTakenWhole()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, pieceSize);
    QFETCH(QList<int>, types);
    QFETCH(QByteArray, lastPayload);

    Reader reader(Reader::From::Client);
    QList<int> taken;
    QByteArray payload;
    for (int at = 0; at < bytes.size(); at += pieceSize) {
        reader.append(bytes.mid(at, pieceSize));
        quint8 type = 0;
        Reader::Result result;
        // One piece can complete several frames, so the reader is drained before the next append.
        while ((result = reader.next(type, payload)) == Reader::Taken)
            taken << type;
        QCOMPARE(result, Reader::NeedMore);
    }
    QCOMPARE(taken, types);
    // Without a taken frame there is no payload to compare.
    if (!types.isEmpty())
        QCOMPARE(payload, lastPayload);
}

void TestShareProtocol::badFramesEndTheConnection_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("fromClient");

    // Read as a header, "G" is the type and "ET" the length 0x4554, or 17748, which is above
    // MaxPayload too.
    QTest::newRow("garbage") << QByteArray("GET / HTTP/1.0\r\n\r\n") << true;
    QTest::newRow("a monitor's frame from a client") << frame(Reply, Identify) << true;
    QTest::newRow("a client's frame from the monitor") << frame(Exchange, Identify) << false;
    // Just the header is sent: a reader that waited for the payload before judging the length
    // would return NeedMore here.
    QTest::newRow("a payload above the limit") << header(Write, MaxPayload + 1) << true;
    QTest::newRow("the largest length field") << header(Write, 0xFFFF) << true;
    QTest::newRow("an exchange too short for a request") << frame(Exchange, "ab") << true;
    // The length is below MaxPayload's refusal only if MaxExchange is smaller; the row pins the
    // limit that belongs to this type, again from the header alone.
    QTest::newRow("an exchange longer than any request")
        << header(Exchange, MaxExchange + 1) << true;
    QTest::newRow("a read without its wait") << frame(Read, "x") << true;
    QTest::newRow("a lease with a payload") << frame(Lease, "x") << true;
    QTest::newRow("a configure of two bytes") << frame(Configure, "xx") << true;
    QTest::newRow("an empty write") << frame(Write) << true;
    QTest::newRow("an attach without a name") << frame(Attach) << true;
    QTest::newRow("an attached of one byte") << frame(Attached, "x") << false;
    // The Ports frame is taken first. The single byte behind it has no length yet, so it must be
    // refused on its type alone.
    QTest::newRow("garbage after a good frame") << frame(Ports) + QByteArray(1, '\xff') << true;
}

void TestShareProtocol::badFramesEndTheConnection()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, fromClient);

    Reader reader(fromClient ? Reader::From::Client : Reader::From::Monitor);
    reader.append(bytes);
    quint8 type = 0;
    QByteArray payload;
    Reader::Result result;
    // Steps over good frames in front of the bad one.
    while ((result = reader.next(type, payload)) == Reader::Taken) { }
    QCOMPARE(result, Reader::Malformed);
    // Nothing after it is read: a good frame behind it is not taken either.
    reader.append(frame(fromClient ? Ports : Leased));
    QCOMPARE(reader.next(type, payload), Reader::Malformed);
    // Bytes appended after the refusal are dropped, so a dead connection does not pile up data.
    QCOMPARE(reader.buffered(), 0);
}

// The expected values are spelled out so that a renumbered enum fails here. The frame reads 03 for
// the type, 00 04 for the length, then the four payload bytes.
void TestShareProtocol::wireValues()
{
    // Clients and monitors of different builds talk to each other: the values never change.
    QCOMPARE(frame(Exchange, Identify), QByteArray::fromHex("030004aa02c6c8"));
    QCOMPARE(int(Ports), 0x01);
    QCOMPARE(int(Release), 0x09);
    QCOMPARE(int(PortList), 0x81);
    QCOMPARE(int(Data), 0x86);
    QCOMPARE(MaxPayload, 4096);
}

void TestShareProtocol::tooLongPayloadIsNotFramed()
{
    // One byte too many gives an empty array, not a shortened frame; the next check holds the
    // limit itself to be allowed.
    QVERIFY(frame(Write, QByteArray(MaxPayload + 1, 'x')).isEmpty());
    QCOMPARE(frame(Write, QByteArray(MaxPayload, 'x')).size(), HeaderSize + MaxPayload);
}

QTEST_APPLESS_MAIN(TestShareProtocol)
#include "tst_shareprotocol.moc"
