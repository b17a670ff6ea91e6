#include "SaveConfigToEprom.h"

#include "Commands.h"
#include "ConfigStatus.h"
#include "PortWait.h"
#include "SaveReplyReader.h"
#include "SerialLink.h"

#include <QtCore/QDeadlineTimer>
#include <QtSerialPort/QSerialPort>

namespace Tarsel {

SaveConfigToEprom::SaveConfigToEprom(const DeviceConfig &config, QObject *parent)
    : Interfaces::SaveConfigToEprom(parent)
    , payload(ConfigLayout::encode(config))
{ }

void SaveConfigToEprom::run(QSerialPort *port, CancelFlag cancelled)
{
    if (!SerialLink(port).send(CmdSaveConfig, payload.data(), int(payload.size()))) {
        Q_EMIT failure();
        return;
    }
    SaveReplyReader reader(port);
    quint8 status = ConfigStatus::Done;
    bool answered = false;
    const QDeadlineTimer deadline(LinkTiming::ReplyTimeoutMs, Qt::CoarseTimer);
    while (!answered && !deadline.hasExpired()) {
        switch (reader.read(status)) {
        case SaveReplyReader::Accepted:
            answered = true;
            continue;
        case SaveReplyReader::Rejected:
            continue;
        case SaveReplyReader::NeedMore:
            break;
        }
        if (!PortWait::forInput(port, int(deadline.remainingTime())))
            break;
    }
    if (!answered) {
        Q_EMIT failure();
        return;
    }
    if (*cancelled)
        return;
    if (status == ConfigStatus::Done)
        Q_EMIT success();
    else
        Q_EMIT deviceCorruptionDetected();
}

} // namespace Tarsel
