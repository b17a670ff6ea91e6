/*
 * Narrows the frames WholeFrameReader takes down to valid save answers. Rejected means that bytes
 * were consumed, so the caller can read again at once.
 */
#include "SaveReplyReader.h"

#include "Commands.h"
#include "ConfigStatus.h"
#include "WholeFrameReader.h"

#include <QtCore/QIODevice>

namespace Tarsel {

SaveReplyReader::SaveReplyReader(QIODevice *device)
    : device(device)
{ }

SaveReplyReader::Result SaveReplyReader::read(quint8 &status)
{
    quint8 command = 0;
    QByteArray data;
    switch (WholeFrameReader::take(device, Frame::Overhead, command, data)) {
    case WholeFrameReader::NeedMore:
        return NeedMore;
    case WholeFrameReader::Rejected:
        return Rejected;
    case WholeFrameReader::Taken:
        break;
    }
    // An echoed request carries the configuration as data and drops out here.
    if (!data.isEmpty())
        return Rejected;
    if (command != ConfigStatus::Done && command != ConfigStatus::DeviceCorruption)
        return Rejected;
    // Written only on acceptance; otherwise the caller's value stands.
    status = command;
    return Accepted;
}

} // namespace Tarsel
