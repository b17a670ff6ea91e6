#pragma once

#include "interfaces/UpdateFirmware.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QString>

// The operator's words for a firmware update, shared by the settings page and tarselctl: the name
// of each stage, and what to say when the file cannot be used or the update fails or succeeds.
class FirmwareUpdateTexts
{
    Q_DECLARE_TR_FUNCTIONS(FirmwareUpdateTexts)
public:
    // "Перезагрузка", "Передача прошивки на устройство", "Ожидание запуска прошивки".
    static QString stageName(Interfaces::UpdateFirmware::Status stage);
    // The failure message naming the stage, with advice; empty for an unknown stage.
    static QString failure(int stage);
    static QString succeeded();
    static QString cannotOpenFile(const QString &error);
    static QString notForThisDevice();
    // Why no update can run through this port (a raw TCP port of a serial device server cannot
    // switch to the boot loader's speed); empty when it can.
    static QString refusalForPort(const QString &port);
};
