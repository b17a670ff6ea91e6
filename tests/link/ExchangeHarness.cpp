/*
 * Lets a test hold a serial conversation with a scripted peer and see afterwards what happened.
 * Scripts choose their answer by the command in byte 2 of the request; Line joins the program's
 * port to such a peer and reads the same byte back from the requests the peer recorded. SignalLog
 * attaches spies to an object's signals, while UnplugOnRequest polls the recorded requests from
 * its own thread.
 */
#include "ExchangeHarness.h"

#include "SerialLink.h"

#include <QtCore/QMetaMethod>
#include <QtCore/QThread>
#include <QtTest/QSignalSpy>

namespace ExchangeHarness {

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

QByteArray request(quint8 command, const QByteArray &data)
{
    return ScriptedPeer::frame(command, data);
}

ScriptedPeer::Script answering(const QHash<int, QByteArray> &replies,
                               std::function<void(quint8 command)> onRequest)
{
    return [replies, onRequest](const QByteArray &request) {
        const quint8 command = quint8(request.at(2));
        if (onRequest)
            onRequest(command);
        QList<ScriptedPeer::Reply> answer;
        // A command mapped to empty data still gets a frame; only a missing key gives the empty
        // list, which means no answer.
        if (replies.contains(command))
            answer.append({ScriptedPeer::frame(command, replies.value(command))});
        return answer;
    };
}

Line::Line(ScriptedPeer::Script script)
    : peer(std::move(script))
{
    port.setPortName(peer.portPath());
    // setupPort() runs only if open() succeeded. Failure shows in opened alone, so a test must
    // check it first.
    opened = port.open(QIODevice::ReadWrite) && SerialLink(&port).setupPort();
}

QList<quint8> Line::commands() const
{
    QList<quint8> result;
    const auto requests = peer.requests();
    for (const QByteArray &request : requests)
        result << quint8(request.at(2));
    return result;
}

SignalLog::SignalLog(QObject *object)
{
    const QMetaObject *meta = object->metaObject();
    for (int i = QObject::staticMetaObject.methodCount(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() != QMetaMethod::Signal)
            continue;
        // QSignalSpy expects the string that SIGNAL() makes, which is the signature with a leading
        // "2".
        const QByteArray signature = QByteArray("2") + method.methodSignature();
        spies.emplace_back(QString::fromLatin1(method.name()),
                           std::make_unique<QSignalSpy>(object, signature.constData()));
    }
}

// Defined here because deleting the spies needs the complete QSignalSpy, which the header only
// declares.
SignalLog::~SignalLog() = default;

QStringList SignalLog::emitted() const
{
    QStringList names;
    for (const auto &spy : spies) {
        for (int i = 0; i < spy.second->count(); ++i)
            names << spy.first;
    }
    return names;
}

QVariantList SignalLog::arguments(const QString &name) const
{
    for (const auto &spy : spies) {
        // A signal that never fired and one emitted without arguments both yield an empty list.
        if (spy.first == name && !spy.second->isEmpty())
            return spy.second->first();
    }
    return {};
}

// The thread starts in this initialiser and reads done, so done must stay declared before watcher.
// The peer must outlive this object.
UnplugOnRequest::UnplugOnRequest(ScriptedPeer &peer, quint8 command)
    : watcher([this, &peer, command] {
        while (!done) {
            const auto requests = peer.requests();
            for (const QByteArray &request : requests) {
                if (quint8(request.at(2)) == command) {
                    peer.unplug();
                    return;
                }
            }
            QThread::msleep(2);
        }
    })
{ }

UnplugOnRequest::~UnplugOnRequest()
{
    // Must precede join(): if the command never arrives, this flag is the only thing that ends the
    // loop.
    done = true;
    watcher.join();
}

} // namespace ExchangeHarness
