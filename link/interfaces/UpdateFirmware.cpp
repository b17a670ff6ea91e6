/*
 * Registers the Status enum by its full name, so queued signals can carry it.
 */
#include "UpdateFirmware.h"

namespace Interfaces {

UpdateFirmware::UpdateFirmware(QObject *parent)
    : Transaction(parent)
{
    static const int registered = qRegisterMetaType<Status>("Interfaces::UpdateFirmware::Status");
    Q_UNUSED(registered)
}

} // namespace Interfaces
