#include "SearchDevice.h"

#include "BootLoaderProbe.h"
#include "Commands.h"
#include "IdentificationReader.h"
#include "Port.h"
#include "PortCatalog.h"
#include "PortWait.h"
#include "SerialLink.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QThread>

namespace {

constexpr int PassPauseMs = 1000;

// Closes a port that gave no answer; a server that ended the connection (busy, or its device
// could not be opened) is a problem with its reason, silence is none.
void closeReporting(Port *port, PortProblems &problems)
{
    PortProblem problem;
    if (port->lostProblem(problem))
        problems.append(problem);
    port->close();
}

} // namespace

SearchDevice::SearchDevice()
    : SearchDevice(PortCatalog::system())
{ }

SearchDevice::SearchDevice(std::shared_ptr<const PortCatalog> catalog, PortExclusion exclusion)
    : catalog(std::move(catalog))
    , exclusion(std::move(exclusion))
{
    static const int registered = qRegisterMetaType<DeviceType>("SearchDevice::DeviceType")
        + qRegisterMetaType<PortProblems>("PortProblems");
    Q_UNUSED(registered)
}

void SearchDevice::run(Port *port, CancelFlag cancelled)
{
    if (*cancelled)
        return;
    for (;;) {
        const QStringList names = catalog->ports();
        PortProblems problems;
        for (const QString &name : names) {
            if (*cancelled)
                return;
            if (exclusion.excludes(name)) {
                problems.append({name, PortProblem::Excluded, QString()});
                continue;
            }
            DeviceType type = Tarsel;
            if (tryPort(port, name, type, problems)) {
                Q_EMIT foundOn(name);
                Q_EMIT found(type);
                return;
            }
        }
        Q_EMIT passFinished(problems);
        QThread::msleep(PassPauseMs);
        if (*cancelled)
            return;
    }
}

bool SearchDevice::tryPort(Port *port, const QString &name, DeviceType &type,
                           PortProblems &problems, int replyWindowMs)
{
    port->setPortName(name);
    if (!port->open(QIODevice::ReadWrite)) {
        problems.append(port->openProblem());
        return false;
    }
    port->discard(true);
    SerialLink link(port);
    if (!link.setupPort() || !link.send(CmdIdentify)) {
        closeReporting(port, problems);
        return false;
    }
    bool heard = false;
    if (awaitIdentification(port, replyWindowMs, type, &heard)) {
        port->chassisFound();
        return true;
    }
    // What came but answered nothing may be a boot loader asking for blocks at its own speed: only
    // such a port listens one more window, as long as the caller's.
    if (heard && BootLoaderProbe::hears(port, replyWindowMs)) {
        problems.append({name, PortProblem::WaitingForFirmware, QString()});
        port->close();
        return false;
    }
    closeReporting(port, problems);
    return false;
}

bool SearchDevice::awaitIdentification(Port *port, int replyWindowMs, DeviceType &type, bool *heard)
{
    IdentificationReader reader(port);
    const QDeadlineTimer deadline(replyWindowMs, Qt::CoarseTimer);
    bool anything = false;
    while (!deadline.hasExpired()) {
        anything = anything || port->bytesAvailable() > 0;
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
    // Bytes that came during the last wait count as well.
    if (heard)
        *heard = anything || port->bytesAvailable() > 0;
    return false;
}
