#pragma once

#include <QtGlobal>

// Status bytes the chassis answers configuration exchanges with. A Tarsel-X sends them as the
// reply's one data byte; a Tarsel answers its save with a frame whose command byte is the status.
namespace ConfigStatus {

constexpr quint8 Done = 0;
// Module configuration: the values were refused (a save reports nothing for it).
constexpr quint8 Rejected = 1;
constexpr quint8 WrongParameters = 2;
constexpr quint8 DeviceCorruption = 5;

} // namespace ConfigStatus
