#pragma once

#include "ModuleStatus.h"

#include <QtCore/QObject>
#include <array>

class Device;
class Module;

// Tells when a slot's state gets worse (a status flag it did not have) and when it returns to
// normal, for whoever calls for the operator's attention. A module found in an alarm state when
// the chassis is read counts as a new alarm; a module kept through a new read repeats nothing.
class AlarmWatch : public QObject
{
    Q_OBJECT
public:
    explicit AlarmWatch(Device *device, QObject *parent = nullptr);

    // Whether the chassis has been read: before that it has no serial number to be named by.
    bool isChassisKnown() const { return known; }

Q_SIGNALS:
    void alarmRaised(int slot, const QString &type, const QString &state);
    void alarmCleared(int slot, const QString &type);

private:
    void watch(Module *module);
    void check(const Module *module);

    bool known = false;
    std::array<ModuleStatus, 16> last {};
    // One connection per slot: the device reports kept modules again on every read.
    std::array<QMetaObject::Connection, 16> connections;
};
