#pragma once

#include <QtCore/QByteArray>

class QIODevice;

// Takes one application frame from a device's input buffer, but only once it is buffered whole: a
// reply arriving in pieces at 19200 baud must not be consumed half and thrown away. Used where the
// caller reads the port itself (the device search, the Tarsel's save answer).
class WholeFrameReader
{
public:
    enum Result {
        NeedMore, // wait for more input; nothing was consumed
        Rejected, // bytes were consumed: a wrong start byte, a length below 2 or a bad checksum
        Taken, // one checksummed frame was consumed into command and data
    };

    // minimumBytes: how much must be buffered before a frame is looked at.
    static Result take(QIODevice *device, int minimumBytes, quint8 &command, QByteArray &data);
};
