#include "CheckRead.h"

#include "Commands.h"
#include "ExchangeSequence.h"
#include "PortDiagnostics.h"
#include "tarsel/GetAllDeviceInfo.h"
#include "tarselx/ErrorFlags.h"

CheckRead::CheckRead(const QString &portName)
    : portName(portName)
{
    static const int registered
        = (qRegisterMetaType<SearchDevice::DeviceType>("SearchDevice::DeviceType"),
           qRegisterMetaType<Interfaces::GetAllDeviceInfo::Response>(
               "Interfaces::GetAllDeviceInfo::Response"),
           qRegisterMetaType<CheckRead::Errors>("CheckRead::Errors"));
    Q_UNUSED(registered)
}

void CheckRead::run(QSerialPort *port, CancelFlag cancelled)
{
    if (*cancelled)
        return;
    SearchDevice::DeviceType model = SearchDevice::Tarsel;
    PortProblems problems;
    if (!SearchDevice::tryPort(port, portName, model, problems)) {
        if (problems.isEmpty())
            Q_EMIT silent();
        else
            Q_EMIT unusable(PortDiagnostics::line(problems.constFirst()));
        return;
    }
    Interfaces::GetAllDeviceInfo::Response response;
    Errors current;
    bool complete = false;
    if (model == SearchDevice::TarselX) {
        ExchangeSequence exchanges(port, cancelled);
        TarselX::ErrorFlags errors;
        complete = exchanges.read(CmdIdentify, &response.info, sizeof response.info)
            && exchanges.read(CmdReadConfig, &response.config(), sizeof(DeviceConfig))
            && exchanges.read(CmdReadErrors, &errors, sizeof errors)
            && exchanges.read(CmdReadThresholds, response.thresholdLevels,
                              sizeof response.thresholdLevels)
            && exchanges.read(CmdReadSignalLevels, response.signalLevels,
                              sizeof response.signalLevels);
        // Reported, never cleared.
        response.latchedLowSignal = errors.latchedLowSignal;
        response.latchedNotResponding = errors.latchedNotResponding;
        response.latchedPllFailure = errors.latchedPllFailure;
        current = {errors.lowSignal, errors.notResponding, errors.pllFailure};
        if (complete)
            Q_EMIT read(model, response, current);
        else if (exchanges.failed())
            Q_EMIT failure();
        return;
    }
    // A Tarsel latches nothing: its own full read leaves the chassis as it was.
    Tarsel::GetAllDeviceInfo tarselRead;
    connect(
        &tarselRead, &Interfaces::GetAllDeviceInfo::success, this,
        [&](const Interfaces::GetAllDeviceInfo::Response &r) {
            response = r;
            complete = true;
        },
        Qt::DirectConnection);
    connect(
        &tarselRead, &Interfaces::Transaction::failure, this, [this] { Q_EMIT failure(); },
        Qt::DirectConnection);
    tarselRead.run(port, std::move(cancelled));
    if (complete)
        Q_EMIT read(model, response, current);
}
