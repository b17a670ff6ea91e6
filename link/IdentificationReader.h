#pragma once

#include "SearchDevice.h"

class QIODevice;

// Reads one reply to the identification request from a port's input buffer and tells which chassis
// model sent it. A frame is consumed only once it is buffered whole: at 19200 baud a Tarsel-X's
// 14-byte reply can arrive in pieces, and reading it early would throw the chassis' only answer
// away.
class IdentificationReader
{
public:
    enum Result { NeedMore, Rejected, Accepted };

    explicit IdentificationReader(QIODevice *device);

    Result read(SearchDevice::DeviceType &type);

private:
    QIODevice *device;
};
