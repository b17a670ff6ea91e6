#pragma once

#include "Device.h"
#include "EventLog.h"
#include "ModuleFabric.h"
#include "ModuleType.h"

#include <QtCore/QDateTime>
#include <memory>

// A Tarsel-X with Vomar-X modules in slots 2, 5 and 9 whose event log is written by the program's
// own EventLog under `base`, at the times the test sets: each session() is one run of the program.
class HistoryLogWriter
{
public:
    static constexpr quint32 Serial = 51170;

    explicit HistoryLogWriter(QString base)
        : base(std::move(base))
        , device(std::make_shared<ModuleFabric>(), SearchDevice::TarselX)
    {
        DeviceInfo info;
        info.serialNumber = Serial;
        info.firmwareVersion = 0x1203;
        device.setInfo(info);
        device.setName(QStringLiteral("Стойка 3"));
    }

    // A new run of the program at `when`: a new log, opened by its start-up entries.
    void session(const QDateTime &when)
    {
        now = when;
        log = std::make_unique<EventLog>(&device);
        log->setBaseDirectory(base);
        log->setClock([this] { return now; });
        DeviceConfig config;
        for (int slot : {2, 5, 9}) {
            config.slots[slot].setModuleType(quint8(ModuleType::VomarX));
            config.slots[slot].setModulePresent(true);
            config.slots[slot].setFrequency(175250);
        }
        device.setConfig(config);
        device.setErrors(lowSignal, notResponding, pll);
        log->start(0, 0, 0);
    }

    // The chassis' error masks from `when` on (bit i = slot i).
    void errors(const QDateTime &when, quint16 low, quint16 notResp, quint16 pllFailure)
    {
        now = when;
        lowSignal = low;
        notResponding = notResp;
        pll = pllFailure;
        device.setErrors(low, notResp, pllFailure);
    }

    QString logs() const { return base + QStringLiteral("/logs"); }
    QString serialText() const { return device.serialNumberText(); }

    QString base;
    Device device;
    std::unique_ptr<EventLog> log;
    QDateTime now;
    quint16 lowSignal = 0;
    quint16 notResponding = 0;
    quint16 pll = 0;
};
