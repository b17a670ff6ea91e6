/*
 * Asks for low latency where it cannot be had, on a pseudo-terminal held open by a Line and on a
 * port never opened, and expects false both times with no error recorded on the port. For the open
 * line the test also compares the settings before and after the request, then runs one exchange.
 */
#include "Commands.h"
#include "ExchangeHarness.h"
#include "LowLatency.h"
#include "SerialLink.h"

#include <QtTest/QtTest>
#include <chrono>

using namespace ExchangeHarness;

// A pseudo-terminal refuses the serial driver's low-latency flag; the refusal must leave the open
// port exactly as it was.
class TestLowLatency : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void refusalChangesNothing();
    void closedPortIsRefused();
};

void TestLowLatency::refusalChangesNothing()
{
    Line line(answering({{CmdIdentify, bytes({0x39, 0x30})}}));
    QVERIFY(line.opened);
    QSerialPort *device = line.port.serialPort();
    QVERIFY(device);
    // Reads the device anew at each call, so the same lambda gives the values from before and
    // after the request.
    const auto settings = [device] {
        return QVariantList {device->baudRate(), device->dataBits(), device->parity(),
                             device->stopBits(), device->flowControl()};
    };
    const QVariantList before = settings();

    QVERIFY(!LowLatency::request(device));

    QVERIFY(line.port.isOpen());
    QCOMPARE(device->error(), QSerialPort::NoError);
    QCOMPARE(settings(), before);
    // Equal settings don't prove that bytes still pass, so one identify exchange must bring back
    // the scripted answer, whose first byte is 0x39.
    quint8 serial[2] = {};
    QVERIFY(
        SerialLink(&line.port).exchange(CmdIdentify, serial, 2, std::chrono::milliseconds(2000)));
    QCOMPARE(serial[0], quint8(0x39));
}

void TestLowLatency::closedPortIsRefused()
{
    QSerialPort port;
    QVERIFY(!LowLatency::request(&port));
    QCOMPARE(port.error(), QSerialPort::NoError);
}

QTEST_GUILESS_MAIN(TestLowLatency)
#include "tst_lowlatency.moc"
