/*
 * Identifies the chassis on one port, then reads it whole over the same open port, and reports the
 * outcome as one of four signals: read, silent, unusable or failure. CheckCommand connects to all
 * four, as each of them has to end its event loop.
 */
#include "CheckRead.h"

#include "Commands.h"
#include "LatchedErrors.h"
#include "PortDiagnostics.h"

#include <memory>

CheckRead::CheckRead(const QString &portName)
    : portName(portName)
{
    // Delivering read() to a receiver in another thread needs its argument types registered; the
    // static initializer does this once per process.
    static const int registered
        = (qRegisterMetaType<SearchDevice::DeviceType>("SearchDevice::DeviceType"),
           qRegisterMetaType<Interfaces::GetAllDeviceInfo::Response>(
               "Interfaces::GetAllDeviceInfo::Response"));
    Q_UNUSED(registered)
}

void CheckRead::run(Port *port, CancelFlag cancelled)
{
    // A run cancelled before it starts emits no signal.
    if (*cancelled)
        return;
    SearchDevice::DeviceType model = SearchDevice::Tarsel;
    PortProblems problems;
    if (!SearchDevice::tryPort(port, portName, model, problems, LinkTiming::ReplyTimeoutMs)) {
        if (problems.isEmpty())
            Q_EMIT silent();
        else {
            // A pulled adapter, or a chassis stuck in its boot loader: the chassis is out of work.
            const PortProblem::Kind kind = problems.constFirst().kind;
            Q_EMIT unusable(PortDiagnostics::line(problems.constFirst()),
                            kind == PortProblem::Missing
                                || kind == PortProblem::WaitingForFirmware);
        }
        return;
    }
    // The full read runs right here on the same port, its outcome taken directly.
    const std::unique_ptr<Interfaces::GetAllDeviceInfo> whole(readKeepingLatchedErrors(model));
    // Direct handlers run inside whole->run(), while `whole` still exists; an automatic connection
    // would queue them if this object belongs to another thread.
    connect(
        whole.get(), &Interfaces::GetAllDeviceInfo::success, this,
        [this, model](const Interfaces::GetAllDeviceInfo::Response &response) {
            Q_EMIT read(model, response);
        },
        Qt::DirectConnection);
    connect(
        whole.get(), &Interfaces::Transaction::failure, this, [this] { Q_EMIT failure(); },
        Qt::DirectConnection);
    whole->run(port, std::move(cancelled));
}
