#pragma once

#include <QtGlobal>

class QIODevice;

namespace Tarsel {

// Reads the Tarsel's answer to a configuration save from a port's input buffer: a frame without
// data whose command byte is the status. Any other frame (an echo of the request, a frame with
// data) is not an answer and is skipped. A frame is consumed only once it is buffered whole.
class SaveReplyReader
{
public:
    enum Result { NeedMore, Rejected, Accepted };
    explicit SaveReplyReader(QIODevice *device);

    // On acceptance, status is ConfigStatus::Done or ConfigStatus::DeviceCorruption.
    Result read(quint8 &status);

private:
    QIODevice *device;
};

} // namespace Tarsel
