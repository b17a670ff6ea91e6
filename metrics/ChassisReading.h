#pragma once

#include <QtCore/QString>
#include <array>

// What the metrics tell about one slot, copied out of the chassis model after every poll, so that
// the metrics can be read on any thread without touching the model.
struct SlotReading
{
    bool occupied = false;
    QString type; // the module's type name
    bool hasLevel = false; // the module reports a level in dBµV
    int levelDbuv = 0;
    bool lowSignal = false;
    bool notResponding = false;
    bool pllFailure = false;
    bool slotFailure = false;
    bool replaced = false;
    // The most serious of the flags, the one the window names: the model's flag value, 0 for none.
    int mostSeriousFlag = 0;
    qint64 frequencyHertz = 0;
};

// One chassis as the metrics describe it. The model and the serial number text identify it; the
// port is where it was last seen.
struct ChassisReading
{
    QString model; // "Tarsel", "Tarsel-X"
    QString serial; // as the window shows it: "PSN000051170", "02107"
    QString port;
    QString firmware; // empty for a Tarsel, which does not report it
    QString name; // the stored name, empty when none
    bool up = false;
    // A program reaching the chassis through the monitor owns its line (a firmware update): the
    // polls are held, which is no failure.
    bool updating = false;
    int controlModule = 0; // -1 when unknown (a chassis remembered from a list without it)
    std::array<SlotReading, 16> slots;
};
