/*
 * Runs a loop on its own thread that collects bytes from the pseudo-terminal, cuts them into
 * requests, records each one and writes back the script's replies. The mutex guards the record,
 * which requests() copies out for the test's thread. The pseudo-terminal has no lock, so unplug()
 * joins the thread before it closes the master.
 */
#include "ScriptedPeer.h"

#include <QtCore/QThread>

// The thread is declared last in the class, so serve() starts when the other members are ready.
ScriptedPeer::ScriptedPeer(Script script, int blockPacketSize)
    : script(std::move(script))
    , blockPacketSize(blockPacketSize)
    , thread([this] { serve(); })
{ }

ScriptedPeer::~ScriptedPeer()
{
    stopping = true;
    if (thread.joinable())
        thread.join();
}

QList<QByteArray> ScriptedPeer::requests() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return QList<QByteArray>(received.cbegin(), received.cend());
}

void ScriptedPeer::unplug()
{
    stopping = true;
    if (thread.joinable())
        thread.join();
    pty.closeMaster();
}

QByteArray ScriptedPeer::frame(quint8 command, const QByteArray &data)
{
    QByteArray bytes;
    // The length byte counts command, data and checksum: command 2 without data gives A5 02 02 04.
    bytes.append(char(0xA5)).append(char(data.size() + 2)).append(char(command)).append(data);
    unsigned sum = unsigned(data.size()) + 2 + command;
    for (char c : data)
        sum += quint8(c);
    bytes.append(char(quint8(sum)));
    return bytes;
}

void ScriptedPeer::serve()
{
    QByteArray buffer;
    while (!stopping) {
        buffer += pty.read(1, 20);
        // Resynchronise on a start byte, then take whole frames (and block packets) only.
        const auto blockPacketAhead
            = [&] { return blockPacketSize > 0 && quint8(buffer.at(0)) == 0x55; };
        while (!buffer.isEmpty() && quint8(buffer.at(0)) != 0xA5 && !blockPacketAhead())
            buffer.remove(0, 1);
        if (buffer.size() < 2)
            continue;
        const int total = blockPacketAhead() ? blockPacketSize : quint8(buffer.at(1)) + 2;
        if (buffer.size() < total)
            continue;
        const QByteArray request = buffer.left(total);
        buffer.remove(0, total);
        {
            std::lock_guard<std::mutex> lock(mutex);
            received.push_back(request);
        }
        // Called outside the lock, so requests() need not wait for the script or its delays.
        const QList<Reply> replies = script(request);
        for (const Reply &reply : replies) {
            if (reply.delayMs > 0)
                QThread::msleep(unsigned(reply.delayMs));
            pty.write(reply.bytes);
        }
    }
}
