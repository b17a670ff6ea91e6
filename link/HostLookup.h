#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtNetwork/QHostAddress>

// The addresses of a serial device server's host name, looked up within a deadline. The lookup
// itself runs on a thread of its own and goes on past the deadline: a name server that answers
// late answers the next pass, which finds the addresses kept for a minute, and a caller (a search
// pass, `check`, the monitor's stop) never waits longer than it allowed.
class HostLookup
{
public:
    static constexpr int KeptMs = 60000;

    struct Result
    {
        QList<QHostAddress> addresses; // empty when the name is not known (yet)
        QString errorText;
        bool timedOut = false;
    };

    static Result resolve(const QString &name, int msecs);

private:
    // The system's own lookup; blocks as long as its name servers take (HostLookup_unix/_win).
    static Result lookUpBlocking(const QString &name);
};
