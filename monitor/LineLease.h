#pragma once

#include "interfaces/Transaction.h"

#include <QtCore/QByteArray>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

// A client of the monitor owns the chassis' line: a transaction on the chassis' invoker that runs
// the client's leased requests as they come (line settings, bytes out, a wait for bytes in) until
// the client releases the line, goes away or stays silent longer than
// ShareProtocol::LeaseSilenceMs. Then the line gets its application settings back for the monitor's
// polls.
class LineLease : public Interfaces::Transaction
{
    Q_OBJECT
public:
    // The client's side of the lease, shared with the transaction: the transaction is deleted on
    // the worker once it ends, the client may still post until it hears so.
    class Requests
    {
    public:
        // From the monitor's thread: the next leased request (ShareProtocol's Configure, Write,
        // Read, Discard or Release), answered by done().
        void post(quint8 type, const QByteArray &payload);
        // The client went away: the lease ends after the request running now.
        void abandon();

    private:
        friend class LineLease;
        struct Request
        {
            quint8 type = 0;
            QByteArray payload;
        };
        std::mutex mutex;
        std::condition_variable wakeUp;
        std::deque<Request> queue;
        bool abandoned = false;
    };

    explicit LineLease(QObject *parent = nullptr);

    void run(Port *port, CancelFlag cancelled) override;
    std::shared_ptr<Requests> requests() const { return pending; }

Q_SIGNALS:
    // The line is the client's from now on.
    void granted();
    // The answer to a posted request: its ShareProtocol type (Done or Data) and payload. A
    // Release is answered after ended().
    void done(quint8 type, QByteArray payload);
    // The lease is over, however it ended, and the line has its application settings again.
    void ended();

private:
    // False when the lease must end.
    bool carryOut(Port *port, const Requests::Request &request);

    const std::shared_ptr<Requests> pending;
};
