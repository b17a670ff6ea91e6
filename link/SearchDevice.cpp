#include "SearchDevice.h"

#include "Commands.h"
#include "IdentificationReader.h"
#include "PortCatalog.h"
#include "PortWait.h"
#include "SerialLink.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QThread>
#include <QtSerialPort/QSerialPort>

namespace {

constexpr int ReplyWindowMs = 1000;
constexpr int PassPauseMs = 1000;

} // namespace

SearchDevice::SearchDevice()
    : SearchDevice(PortCatalog::system())
{ }

SearchDevice::SearchDevice(std::shared_ptr<const PortCatalog> catalog)
    : catalog(std::move(catalog))
{
    static const int registered = qRegisterMetaType<DeviceType>("SearchDevice::DeviceType");
    Q_UNUSED(registered)
}

void SearchDevice::run(QSerialPort *port, CancelFlag cancelled)
{
    if (*cancelled)
        return;
    for (;;) {
        const QStringList names = catalog->ports();
        for (const QString &name : names) {
            if (*cancelled)
                return;
            DeviceType type = Tarsel;
            if (tryPort(port, name, type)) {
                Q_EMIT found(type);
                return;
            }
        }
        QThread::msleep(PassPauseMs);
        if (*cancelled)
            return;
    }
}

bool SearchDevice::tryPort(QSerialPort *port, const QString &name, DeviceType &type)
{
    port->setPortName(name);
    if (!port->open(QIODevice::ReadWrite)) {
        port->clearError();
        return false;
    }
    port->clear(QSerialPort::AllDirections);
    SerialLink link(port);
    if (!link.setupPort() || !link.send(CmdIdentify)) {
        port->close();
        port->clearError();
        return false;
    }
    IdentificationReader reader(port);
    const QDeadlineTimer deadline(ReplyWindowMs, Qt::CoarseTimer);
    while (!deadline.hasExpired()) {
        switch (reader.read(type)) {
        case IdentificationReader::Accepted:
            return true;
        case IdentificationReader::Rejected:
            continue;
        case IdentificationReader::NeedMore:
            break;
        }
        if (!PortWait::forInput(port, int(deadline.remainingTime())))
            break;
    }
    port->close();
    port->clearError();
    return false;
}
