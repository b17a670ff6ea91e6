#pragma once

#include "SearchDevice.h"
#include "interfaces/GetAllDeviceInfo.h"

#include <QtCore/QJsonArray>
#include <QtCore/QStringList>
#include <QtCore/QVector>

class Device;

// The errors a Tarsel-X latched since its latched errors were last cleared, as a full read that
// keeps them (readKeepingLatchedErrors) found them. Nothing here clears anything: whoever reports
// them decides when they may go (tarselctl watch, through its polls, after printing them).
class LatchedErrors
{
public:
    enum Kind { NotResponding, LowSignal, PllFailure };

    struct Entry
    {
        int slot = 0;
        QString type; // the module's type name
        Kind kind = NotResponding;
    };

    // The event log's order: slot by slot, not responding, low signal, PLL failure. Empty for a
    // Tarsel, which latches nothing.
    LatchedErrors(const Device &device, const Interfaces::GetAllDeviceInfo::Response &read);

    bool isEmpty() const { return entries.isEmpty(); }
    const QVector<Entry> &list() const { return entries; }

    // The event log's lines: its heading, then one line per entry, or its "no errors" line.
    QStringList lines() const;
    // [{"slot","type","kind","text"}]: kind a stable identifier (notResponding, lowSignal,
    // pllFailure), text the event log's line.
    QJsonArray json() const;

    static QString kindId(Kind kind);
    static QString text(const Entry &entry);

private:
    QVector<Entry> entries;
};

// A full read of the chassis that leaves its latched errors as they are (a Tarsel latches none;
// its read is the window's). Unparented: enqueue it on the chassis' invoker.
Interfaces::GetAllDeviceInfo *readKeepingLatchedErrors(SearchDevice::DeviceType model);
