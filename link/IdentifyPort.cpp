/*
 * Makes one identification attempt on the port and reports it by signals, throughMonitor() ahead
 * of attempted().
 */
#include "IdentifyPort.h"

#include "Port.h"

IdentifyPort::IdentifyPort(const QString &portName, int replyWindowMs)
    : portName(portName)
    , replyWindowMs(replyWindowMs)
{
    // Registered once per process: a queued connection to another thread can carry these argument
    // types only when Qt knows them by name.
    static const int registered
        = qRegisterMetaType<SearchDevice::DeviceType>("SearchDevice::DeviceType")
        + qRegisterMetaType<PortProblems>("PortProblems");
    Q_UNUSED(registered)
}

void IdentifyPort::run(Port *port, CancelFlag cancelled)
{
    if (*cancelled)
        return;
    SearchDevice::DeviceType type = SearchDevice::Tarsel;
    PortProblems problems;
    const bool answered = SearchDevice::tryPort(port, portName, type, problems, replyWindowMs);
    if (answered && port->isThroughMonitor())
        Q_EMIT throughMonitor();
    Q_EMIT attempted(answered, type, problems);
}
