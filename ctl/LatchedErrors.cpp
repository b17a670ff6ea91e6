/*
 * Turns the latched-error masks of one full chassis read into a list of entries and renders that
 * list as event log lines or as JSON. The constructor fills the list once; both renderings only
 * read it and take each entry's wording from the same function, so they cannot disagree. The
 * request made at the end of the file supplies the response that the constructor takes, once the
 * caller has enqueued it and it has succeeded.
 */
#include "LatchedErrors.h"

#include "Device.h"
#include "EventLogTexts.h"
#include "Module.h"
#include "TransactionFabrics.h"
#include "interfaces/TransactionFabric.h"
#include "tarselx/GetAllDeviceInfo.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QJsonObject>

namespace {

// Bit N stands for slot N, counted from 0: mask 0x0005 marks slots 0 and 2. The slot must be 0 to
// 31 for the shift to be defined; from 16 up the result is false.
bool bit(quint16 mask, int slot)
{
    return mask & (1u << slot);
}

} // namespace

LatchedErrors::LatchedErrors(const Device &device,
                             const Interfaces::GetAllDeviceInfo::Response &read)
{
    if (device.model() != SearchDevice::TarselX)
        return;
    for (int slot = 0; slot < device.moduleCount(); ++slot) {
        // The type comes from the device, not from the response, so the device must already hold
        // the modules of this read. With not responding 0x2 and low signal 0x3, slot 0 gives
        // LowSignal, then slot 1 gives NotResponding and LowSignal.
        const QString type = device.module(slot)->name();
        if (bit(read.latchedNotResponding, slot))
            entries.append({slot, type, NotResponding});
        if (bit(read.latchedLowSignal, slot))
            entries.append({slot, type, LowSignal});
        if (bit(read.latchedPllFailure, slot))
            entries.append({slot, type, PllFailure});
    }
}

QStringList LatchedErrors::lines() const
{
    if (entries.isEmpty())
        return {QCoreApplication::translate("EventLog",
                                            "Со времени последнего подключения ошибок не "
                                            "обнаружено")};
    QStringList result {QCoreApplication::translate(
        "EventLog", "Со времени последнего подключения произошли следующие ошибки:")};
    for (const Entry &entry : entries)
        result << text(entry);
    return result;
}

QJsonArray LatchedErrors::json() const
{
    QJsonArray result;
    for (const Entry &entry : entries)
        result.append(QJsonObject {
            {QStringLiteral("slot"), entry.slot},
            {QStringLiteral("type"), entry.type},
            {QStringLiteral("kind"), kindId(entry.kind)},
            {QStringLiteral("text"), text(entry)},
        });
    return result;
}

QString LatchedErrors::kindId(Kind kind)
{
    switch (kind) {
    case NotResponding:
        return QStringLiteral("notResponding");
    case LowSignal:
        return QStringLiteral("lowSignal");
    case PllFailure:
        return QStringLiteral("pllFailure");
    }
    // Reached only by a value outside the enum.
    return QString();
}

QString LatchedErrors::text(const Entry &entry)
{
    switch (entry.kind) {
    case NotResponding:
        return EventLogTexts::shownLatched(EventLogTexts::Latched::NotResponding, entry.slot,
                                           entry.type);
    case LowSignal:
        return EventLogTexts::shownLatched(EventLogTexts::Latched::LowSignal, entry.slot,
                                           entry.type);
    case PllFailure:
        return EventLogTexts::shownLatched(EventLogTexts::Latched::PllFailure, entry.slot,
                                           entry.type);
    }
    return QString();
}

Interfaces::GetAllDeviceInfo *readKeepingLatchedErrors(SearchDevice::DeviceType model)
{
    if (model == SearchDevice::TarselX)
        return new TarselX::GetAllDeviceInfo(TarselX::GetAllDeviceInfo::Keep);
    return transactionFabricFor(model)->createGetAllDeviceInfo();
}
