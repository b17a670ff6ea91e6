#pragma once

#include <QtGlobal>
#include <cstddef>

// Records that travel on the wire are copied as raw little-endian bytes.
static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "wire records assume a little-endian host");

#pragma pack(push, 1)
struct HardwareId
{
    quint16 model = 0;
    quint8 revision = 0;
    quint8 variant = 0;
};

struct DeviceInfo
{
    quint32 serialNumber = 0;
    // Four 4-bit parts, most significant first: 0x1000 reads 1.0.0.0.
    quint16 firmwareVersion = 0x1000;
    HardwareId hardwareId;
};
#pragma pack(pop)

static_assert(sizeof(HardwareId) == 4, "HardwareId travels as 4 bytes");
static_assert(offsetof(HardwareId, revision) == 2, "revision follows the 16-bit model");
static_assert(offsetof(HardwareId, variant) == 3, "variant is the last byte");
static_assert(sizeof(DeviceInfo) == 10, "DeviceInfo travels as 10 bytes");
static_assert(offsetof(DeviceInfo, firmwareVersion) == 4, "firmware version at byte 4");
static_assert(offsetof(DeviceInfo, hardwareId) == 6, "hardware id at byte 6");
