#pragma once

#include "PseudoTerminal.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// A chassis stand-in on its own thread: for each complete request frame that arrives on the
// master side it asks the script what to answer (bytes, possibly after a delay). Frames are
// recognised by their length byte, never by a pause on the line. Given the size of the boot
// loader's block packets (start byte 0x55), it hands those to the script as well.
class ScriptedPeer
{
public:
    struct Reply
    {
        QByteArray bytes;
        int delayMs = 0;
    };
    // Called on the peer's thread with a whole request frame (start byte to checksum).
    using Script = std::function<QList<Reply>(const QByteArray &request)>;

    explicit ScriptedPeer(Script script, int blockPacketSize = 0);
    ~ScriptedPeer();

    QString portPath() const { return pty.slavePath(); }
    // Every request frame received so far.
    QList<QByteArray> requests() const;
    // Stops serving and closes the master side.
    void unplug();

    // A reply frame A5 len cmd data cks.
    static QByteArray frame(quint8 command, const QByteArray &data = {});

private:
    void serve();

    PseudoTerminal pty;
    Script script;
    int blockPacketSize = 0;
    std::atomic_bool stopping {false};
    mutable std::mutex mutex;
    // A standard container: a copy is a copy, with no shared list that the thread checker could
    // only see half of (Qt's own reference counting is not instrumented).
    std::vector<QByteArray> received;
    std::thread thread;
};
