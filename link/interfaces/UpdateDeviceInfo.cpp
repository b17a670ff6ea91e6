/*
 * Registers the response type by its full name, so queued signals can carry it.
 */
#include "UpdateDeviceInfo.h"

namespace Interfaces {

UpdateDeviceInfo::UpdateDeviceInfo(QObject *parent)
    : Transaction(parent)
{
    static const int registered
        = qRegisterMetaType<Response>("Interfaces::UpdateDeviceInfo::Response");
    Q_UNUSED(registered)
}

} // namespace Interfaces
