/*
 * Gives the response a configuration view over its own leading bytes, so writing through config()
 * changes the response itself, and makes the response type known to Qt.
 */
#include "GetAllDeviceInfo.h"

#include <cstring>

namespace Interfaces {

// Bytes 0-80 of the response are a DeviceConfig.
const DeviceConfig &GetAllDeviceInfoResponse::config() const
{
    return *reinterpret_cast<const DeviceConfig *>(this);
}

DeviceConfig &GetAllDeviceInfoResponse::config()
{
    return *reinterpret_cast<DeviceConfig *>(this);
}

GetAllDeviceInfo::GetAllDeviceInfo(QObject *parent)
    : Transaction(parent)
{
    // Queued signal connections need the type registered; the static runs this once.
    static const int registered
        = qRegisterMetaType<Response>("Interfaces::GetAllDeviceInfo::Response");
    Q_UNUSED(registered)
}

} // namespace Interfaces
