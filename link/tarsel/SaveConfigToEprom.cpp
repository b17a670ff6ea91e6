/*
 * Sends the encoded configuration once, then collects the answer from the port itself instead of
 * through an ExchangeSequence. awaitAnswer alternates between parsing what is buffered and waiting
 * for more input. A failed send, a failed wait or an expired deadline ends in failure.
 */
#include "SaveConfigToEprom.h"

#include "Commands.h"
#include "ConfigStatus.h"
#include "Port.h"
#include "PortWait.h"
#include "SaveReplyReader.h"
#include "SerialLink.h"

#include <QtCore/QDeadlineTimer>

namespace Tarsel {

namespace {

// The Tarsel answers once; the request is not repeated, so the wait ends with the deadline.
bool awaitAnswer(Port *port, quint8 &status)
{
    SaveReplyReader reader(port);
    // One deadline spans the whole wait; rejected frames do not extend it.
    const QDeadlineTimer deadline(LinkTiming::ReplyTimeoutMs, Qt::CoarseTimer);
    while (!deadline.hasExpired()) {
        switch (reader.read(status)) {
        case SaveReplyReader::Accepted:
            return true;
        case SaveReplyReader::Rejected:
            // Tries again without waiting, because the answer may already be buffered behind the
            // rejected bytes, as after an echo.
            continue;
        case SaveReplyReader::NeedMore:
            break;
        }
        if (!PortWait::forInput(port, int(deadline.remainingTime())))
            return false;
    }
    return false;
}

} // namespace

SaveConfigToEprom::SaveConfigToEprom(const DeviceConfig &config, QObject *parent)
    : Interfaces::SaveConfigToEprom(parent)
    , payload(ConfigLayout::encode(config))
{ }

void SaveConfigToEprom::run(Port *port, CancelFlag cancelled)
{
    if (!SerialLink(port).send(CmdSaveConfig, payload.data(), int(payload.size()))) {
        Q_EMIT failure();
        return;
    }
    quint8 status = ConfigStatus::Done;
    if (!awaitAnswer(port, status)) {
        Q_EMIT failure();
        return;
    }
    // Once cancelled, an answer that did arrive is not reported.
    if (*cancelled)
        return;
    // The reader accepts just two statuses, so anything but Done is DeviceCorruption.
    if (status == ConfigStatus::Done)
        Q_EMIT success();
    else
        Q_EMIT deviceCorruptionDetected();
}

} // namespace Tarsel
