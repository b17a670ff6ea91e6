#pragma once

#include "Port.h"
#include "ScriptedPeer.h"

#include <QtCore/QHash>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtSerialPort/QSerialPort>
#include <atomic>
#include <functional>
#include <initializer_list>
#include <memory>
#include <thread>
#include <vector>

class QSignalSpy;

namespace ExchangeHarness {

QByteArray bytes(std::initializer_list<int> values);

// A request frame as the program writes it.
QByteArray request(quint8 command, const QByteArray &data = {});

// A chassis that answers each command with fixed reply data and ignores commands it has no reply
// for. onRequest runs on the peer's thread before the answer goes out.
ScriptedPeer::Script answering(const QHash<int, QByteArray> &replies,
                               std::function<void(quint8 command)> onRequest = {});

// The program's side of a line to a scripted chassis: a real serial port (Port over QSerialPort) on
// the pseudo-terminal, opened and in application mode on the test thread, where transactions run
// synchronously.
struct Line
{
    explicit Line(ScriptedPeer::Script script);

    QList<quint8> commands() const;

    ScriptedPeer peer;
    Port port;
    bool opened = false;
};

// Records every signal an object declares beyond QObject's, in emission order per signal.
class SignalLog
{
public:
    explicit SignalLog(QObject *object);
    ~SignalLog();

    // Names of the signals emitted, each as often as it was emitted, grouped by signal.
    QStringList emitted() const;
    // The arguments of the first emission of the named signal.
    QVariantList arguments(const QString &name) const;

private:
    std::vector<std::pair<QString, std::unique_ptr<QSignalSpy>>> spies;
};

// Pulls the cable as soon as the chassis has received a request with the given command, while the
// test thread is blocked in a run: the exchange then fails at once instead of after its deadlines.
class UnplugOnRequest
{
public:
    UnplugOnRequest(ScriptedPeer &peer, quint8 command);
    ~UnplugOnRequest();

private:
    std::atomic_bool done {false};
    std::thread watcher;
};

} // namespace ExchangeHarness
