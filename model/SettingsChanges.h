#pragma once

#include "DeviceConfig.h"
#include "Get.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QStringList>
#include <QtCore/QVector>
#include <array>

class Device;

// One setting that differs between two models of a chassis, as a backup names and writes it.
struct SettingChange
{
    int slot = -1; // -1: the control module, which no slot holds
    QString moduleName; // the module's type name in that slot ("Vomar-X")
    QString parameter; // the backup's name ("frequency", "thresholdLevel", ...)
    QString before;
    QString after;

    bool isControlModule() const { return slot < 0; }
    // One line for a terminal or a report: "Слот 0 (Vomar-X): Частота, МГц: 191.25 -> 175.25".
    QString text() const;
    // The setting's name and a value of it as the module page words them ("Диагностика",
    // "Включена"): the window's preview and tarselctl's dry run say the same.
    QString settingName() const;
    QString valueText(const QString &value) const;
};

// What a restore changes: the settings a backup holds (every module's parameters, exactly as the
// backup writes them, and the control module) compared slot by slot. The window's preview and
// report and tarselctl's dry run all ask here, so they cannot disagree.
class SettingsChanges
{
    Q_DECLARE_TR_FUNCTIONS(SettingsChanges)
public:
    struct Snapshot
    {
        std::array<Get::Parameters, DeviceConfig::SlotCount> slots;
        std::array<QString, DeviceConfig::SlotCount> moduleNames;
        int controlModule = 0;
    };

    static Snapshot snapshot(const Device &device);
    // Slot order, each slot's parameters in name order, the control module last.
    static QVector<SettingChange> between(const Snapshot &before, const Snapshot &after);
    static QVector<SettingChange> between(const Device &before, const Device &after);
    // One line per change, or the one line "Изменений нет".
    static QStringList lines(const QVector<SettingChange> &changes);
    // A module parameter as the module page words it ("Громкость" for "volume" or "Volume"); a
    // name it does not know stays as it is.
    static QString parameterName(const QString &parameter);
};
