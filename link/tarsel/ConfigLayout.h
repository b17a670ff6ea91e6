#pragma once

#include "DeviceConfig.h"

#include <array>

namespace Tarsel {

// The Tarsel's own configuration layout, read with CmdReadConfig and written with CmdSaveConfig:
// per slot whole megahertz (16 bits), tens of kilohertz (0-99) and a flags byte, then the control
// module's slot number. It carries no module type, state flags or options.
namespace ConfigLayout {

constexpr int BytesPerSlot = 4;
constexpr int Size = DeviceConfig::SlotCount * BytesPerSlot + 1;

using Bytes = std::array<quint8, Size>;

constexpr quint8 FlagPresent = 0x01;
constexpr quint8 FlagDiagnosticOff = 0x04;
// A present module is taken to be of the first module type.
constexpr quint8 PresentModuleType = 1;

SlotConfig decodeSlot(const quint8 *slotBytes);
DeviceConfig decode(const Bytes &bytes);
Bytes encode(const DeviceConfig &config);

} // namespace ConfigLayout

} // namespace Tarsel
