/*
 * Checks the order, ownership and shutdown of the transaction queue, whose transactions run on a
 * worker thread. Small test transactions write what happens to them into a shared journal, and the
 * tests poll that journal from their own thread. Transactions write to it even from their
 * destructors, so a journal must be declared before the invoker and outlive it. Once enqueued, a
 * transaction belongs to the invoker, so signals have to be connected before that call.
 */
#include "CancelledException.h"
#include "Commands.h"
#include "Port.h"
#include "ScriptedPeer.h"
#include "SerialLink.h"
#include "TransactionInvoker.h"
#include "interfaces/GetAllDeviceInfo.h"

#include <QtCore/QElapsedTimer>
#include <QtSerialPort/QSerialPort>
#include <QtTest/QtTest>
#include <memory>
#include <mutex>
#include <vector>

using namespace std::chrono_literals;

namespace {

// What the test transactions did, shared with the worker thread.
struct Journal
{
    void add(const QString &entry)
    {
        std::lock_guard<std::mutex> lock(mutex);
        entries.push_back(entry);
    }
    QStringList all() const
    {
        // The list is copied under the lock, so a test compares a snapshot while the worker may go
        // on adding.
        std::lock_guard<std::mutex> lock(mutex);
        return QStringList(entries.cbegin(), entries.cend());
    }
    mutable std::mutex mutex;
    // Not a QStringList: its shared list is counted inside Qt, where the thread checker cannot
    // see it.
    std::vector<QString> entries;
};

// Leaves a trace of its start, normal end and deletion. A run that throws has no "ended" entry,
// and a transaction dropped from the queue has just "deleted".
class Recorded : public Interfaces::Transaction
{
public:
    enum Behaviour { Plain, Throws, Slow };
    Recorded(Journal &journal, QString name, Behaviour behaviour = Plain)
        : journal(journal)
        , name(std::move(name))
        , behaviour(behaviour)
    { }
    ~Recorded() override { journal.add(name + " deleted"); }

    void run(Port *, CancelFlag) override
    {
        journal.add(name + " started");
        // The pause makes an overlap visible: if two transactions ran at once, the second would
        // start before the first had ended.
        if (behaviour == Slow)
            QThread::msleep(50);
        if (behaviour == Throws)
            throw CancelledException();
        journal.add(name + " ended");
    }

private:
    Journal &journal;
    const QString name;
    const Behaviour behaviour;
};

// Opens the line to a scripted chassis and reads its signal levels, like the real exchanges.
class ReadLevels : public Interfaces::Transaction
{
public:
    ReadLevels(Journal &journal, QString path)
        : journal(journal)
        , path(std::move(path))
    { }
    void run(Port *port, CancelFlag cancelled) override
    {
        port->setPortName(path);
        // The port may still be open from an earlier transaction. If opening fails, the journal
        // stays empty and the waiting test times out.
        if (!port->isOpen() && !port->open(QIODevice::ReadWrite))
            return;
        SerialLink link(port);
        link.setupPort();
        quint8 levels[16];
        // Written before the blocking call, so that a test can tell when the exchange is about to
        // wait.
        journal.add("exchange started");
        if (!link.exchange(CmdReadSignalLevels, levels, 16, 2000ms)) {
            Q_EMIT failure();
            return;
        }
        // The flag is looked at after the exchange, so a cancel during the wait takes effect once
        // the answer is in, and neither success nor failure is reported.
        if (*cancelled) {
            journal.add("cancelled after exchange");
            return;
        }
        journal.add("success");
    }

private:
    Journal &journal;
    const QString path;
};

// Fills the response with a different value for every slot, so that shifted or lost data would
// show. The frequencies 100000 to 100015 fit in the 20 bits a slot keeps, and the levels run from
// 0 to 45.
class Responder : public Interfaces::GetAllDeviceInfo
{
public:
    void run(Port *, CancelFlag) override
    {
        Response response;
        for (int i = 0; i < 16; ++i) {
            response.slots[i].setFrequency(quint32(100000 + i));
            response.signalLevels[i] = quint8(i * 3);
        }
        response.controlModule = 7;
        response.latchedPllFailure = 0xBEEF;
        response.info.serialNumber = 0x12345678;
        Q_EMIT success(response);
    }
};

} // namespace

class TestTransactionInvoker : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void runsInOrderOneAtATime();
    void nullIsIgnored();
    void cancelledExceptionEndsOnlyThatRun();
    void emptyQueueDestructionIsPrompt();
    void destructionWaitsForRunningExchangeAndDropsQueued();
    void responseArrivesIntactAfterDeletion();
};

void TestTransactionInvoker::runsInOrderOneAtATime()
{
    Journal journal;
    {
        TransactionInvoker invoker;
        invoker.enqueue(new Recorded(journal, "a", Recorded::Slow));
        invoker.enqueue(new Recorded(journal, "b", Recorded::Slow));
        invoker.enqueue(new Recorded(journal, "c"));
        // Three transactions with three entries each make nine. Leaving the block earlier would
        // destroy the invoker and drop whatever was still queued.
        QTRY_COMPARE(journal.all().size(), 9);
    }
    QCOMPARE(journal.all(),
             QStringList({"a started", "a ended", "a deleted", "b started", "b ended", "b deleted",
                          "c started", "c ended", "c deleted"}));
}

void TestTransactionInvoker::nullIsIgnored()
{
    Journal journal;
    TransactionInvoker invoker;
    invoker.enqueue(nullptr);
    // The second transaction shows that the worker is still running after the null.
    invoker.enqueue(new Recorded(journal, "after null"));
    QTRY_COMPARE(journal.all(),
                 QStringList({"after null started", "after null ended", "after null deleted"}));
}

void TestTransactionInvoker::cancelledExceptionEndsOnlyThatRun()
{
    Journal journal;
    TransactionInvoker invoker;
    invoker.enqueue(new Recorded(journal, "thrower", Recorded::Throws));
    invoker.enqueue(new Recorded(journal, "next"));
    // The thrower has no "ended" entry but is still deleted, and the worker goes on with the next
    // one.
    QTRY_COMPARE(journal.all(),
                 QStringList({"thrower started", "thrower deleted", "next started", "next ended",
                              "next deleted"}));
}

void TestTransactionInvoker::emptyQueueDestructionIsPrompt()
{
    auto invoker = std::make_unique<TransactionInvoker>();
    QThread::msleep(20); // let the worker reach its wait
    QElapsedTimer timer;
    timer.start();
    invoker.reset();
    // With nothing to run, the destructor has just to wake the worker and join it. A missed
    // wake-up would hang or exceed this limit.
    QVERIFY2(timer.elapsed() < 500, qPrintable(QString::number(timer.elapsed())));
}

void TestTransactionInvoker::destructionWaitsForRunningExchangeAndDropsQueued()
{
    // The chassis answers after 300 ms; the invoker is destroyed while the exchange waits.
    ScriptedPeer peer([](const QByteArray &) {
        return QList<ScriptedPeer::Reply> {
            {ScriptedPeer::frame(CmdReadSignalLevels, QByteArray(16, 1)), 300}};
    });
    Journal journal;
    auto invoker = std::make_unique<TransactionInvoker>();
    auto *running = new ReadLevels(journal, peer.portPath());
    // The spy is attached before enqueue(), while the test still owns the object.
    QSignalSpy failures(running, &Interfaces::Transaction::failure);
    invoker->enqueue(running);
    invoker->enqueue(new Recorded(journal, "queued"));
    // Without this wait the invoker could be destroyed before the exchange began, and the running
    // transaction would be dropped like a queued one.
    QTRY_VERIFY(journal.all().contains("exchange started"));

    QElapsedTimer timer;
    timer.start();
    invoker.reset();
    // The limit is half the 300 ms delay, because polling may notice the start of the exchange
    // some time after it happened.
    QVERIFY2(timer.elapsed() >= 150, "returned before the running exchange ended");
    // The queued transaction is deleted without ever having started.
    QCOMPARE(journal.all(),
             QStringList({"exchange started", "cancelled after exchange", "queued deleted"}));
    // Delivers events still pending for this thread, so that a late failure would be counted.
    QCoreApplication::processEvents();
    QCOMPARE(failures.count(), 0);
}

void TestTransactionInvoker::responseArrivesIntactAfterDeletion()
{
    TransactionInvoker invoker;
    auto *responder = new Responder;
    QList<Interfaces::GetAllDeviceInfo::Response> received;
    QThread *receivedOn = nullptr;
    // The context object lives in the test thread, so the signal from the worker is queued and the
    // lambda runs here. The response must therefore be a copy that does not need its sender.
    connect(responder, &Interfaces::GetAllDeviceInfo::success, this,
            [&](const Interfaces::GetAllDeviceInfo::Response &response) {
                received << response;
                receivedOn = QThread::currentThread();
            });
    QPointer<QObject> alive(responder);
    invoker.enqueue(responder);
    QTRY_COMPARE(received.size(), 1);
    // Delivery and deletion can happen in either order. Waiting for both means the values below
    // are read when the sender is gone.
    QTRY_VERIFY(alive.isNull());
    QCOMPARE(receivedOn, QThread::currentThread());
    const auto &response = received.first();
    for (int i = 0; i < 16; ++i) {
        QCOMPARE(response.slots[i].frequency(), quint32(100000 + i));
        QCOMPARE(int(response.signalLevels[i]), i * 3);
    }
    QCOMPARE(int(response.controlModule), 7);
    // Packed fields are copied out: binding a reference to one would be misaligned.
    QCOMPARE(quint16(response.latchedPllFailure), quint16(0xBEEF));
    QCOMPARE(quint32(response.info.serialNumber), quint32(0x12345678));
}

QTEST_GUILESS_MAIN(TestTransactionInvoker)
#include "tst_transactioninvoker.moc"
