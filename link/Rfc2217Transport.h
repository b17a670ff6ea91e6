#pragma once

#include "Rfc2217Session.h"
#include "TcpTransport.h"

// A port of a serial device server in telnet mode with the COM-PORT-OPTION
// ("rfc2217://HOST:PORT"): the program sets the line as on a local port, and a change of speed
// counts only once the server has confirmed it, so the boot loader is never spoken to at the old
// speed.
class Rfc2217Transport : public TcpTransport
{
public:
    bool configure(LineMode mode) override;
    bool canSwitchSpeed() const override { return true; }
    void discard(bool output) override;
    bool lostProblem(PortProblem &problem) const override;

protected:
    void decode(const QByteArray &received) override;
    QByteArray encode(const char *data, qint64 size) override;
    bool start(PortProblem &problem) override;

private:
    void flush();

    Rfc2217Session session;
    // The server took the connection but did not set the line as asked: it rests as a silent
    // port does.
    bool lineNotSet = false;
};
