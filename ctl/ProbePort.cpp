/*
 * Makes one identification attempt and reports found() with the type, or missed() with the
 * problems and then failure(); a run cancelled beforehand emits nothing.
 */
#include "ProbePort.h"

ProbePort::ProbePort(const QString &portName)
    : portName(portName)
{
    // Queued signals between threads need their argument types registered; the static makes that
    // happen once per process.
    static const int registered
        = qRegisterMetaType<SearchDevice::DeviceType>("SearchDevice::DeviceType");
    Q_UNUSED(registered)
    static const int problemsRegistered = qRegisterMetaType<PortProblems>("PortProblems");
    Q_UNUSED(problemsRegistered)
}

void ProbePort::run(QSerialPort *port, CancelFlag cancelled)
{
    if (*cancelled)
        return;
    SearchDevice::DeviceType type = SearchDevice::Tarsel;
    PortProblems problems;
    if (SearchDevice::tryPort(port, portName, type, problems)) {
        Q_EMIT found(type);
        return;
    }
    Q_EMIT missed(problems);
    Q_EMIT failure();
}
