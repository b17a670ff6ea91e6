// The telnet session of rfc2217:// ports, fed what a hostile server might send, in pieces, the
// way the transport feeds it. Whatever comes, the line bytes never outgrow the bytes received
// (nothing is inflated), the answers stay within a few times what came in, and a failed session
// takes nothing more.
//
// Input: control byte (low four bits + 1: piece size), then the bytes from the server.
#include "Rfc2217Session.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
    if (size < 1)
        return 0;
    const int piece = (data[0] & 0x0F) + 1;
    const char *bytes = reinterpret_cast<const char *>(data + 1);
    const int length = int(size - 1);

    Rfc2217Session session;
    session.start();
    session.requestLine(19200);
    session.takeOutgoing();
    qint64 received = 0;
    qint64 lineBytes = 0;
    for (int at = 0; at < length; at += piece) {
        const int count = qMin(piece, length - at);
        const bool failedBefore = session.hasFailed();
        session.received(bytes + at, count);
        received += count;
        const QByteArray line = session.takeData();
        const QByteArray answers = session.takeOutgoing();
        lineBytes += line.size();
        if (lineBytes > received)
            std::abort(); // inflated
        // An answer to one negotiation is three bytes; a refused subnegotiation none.
        if (answers.size() > 3 * count + 16)
            std::abort();
        if (failedBefore && (!line.isEmpty() || !answers.isEmpty()))
            std::abort(); // a failed session takes nothing more
        if (session.hasFailed() && session.failureReason().isEmpty())
            std::abort();
    }
    return 0;
}
