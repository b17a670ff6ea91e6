#pragma once

#include "ChassisSetup.h"

#include <QtCore/QByteArray>

// How the chassis lays one slot out on the wire.
namespace Sim::SlotRecord {

namespace Bit {
constexpr quint32 FrequencyMask = 0x000FFFFF;
constexpr int TypeShift = 20;
constexpr quint32 DiagnosticOff = 1u << 24;
constexpr quint32 Present = 1u << 25;
constexpr quint32 SlotFailure = 1u << 26;
constexpr quint32 Replaced = 1u << 27;
constexpr quint32 NotResponding = 1u << 28;
constexpr quint32 LowSignal = 1u << 29;
} // namespace Bit

constexpr int TarselXSize = 5;
constexpr int TarselSize = 4;

// Option bits the module reports itself; a request cannot set them.
constexpr quint8 ReportedOptions = Option::Rds | Option::Stereo | Option::PllFailure;

// Tarsel-X: the 32-bit word (little-endian) with frequency, type, diagnostics and state bits,
// then the option byte with the module's own indications merged in.
QByteArray encodeX(const SlotSetup &slot, bool lowSignal);

struct RequestedX
{
    quint32 frequency = 0;
    quint8 type = 0;
    bool diagnosticOff = false;
    quint8 options = 0; // settings part only
};
// `bytes` holds at least 5 bytes from `offset`.
RequestedX decodeX(const QByteArray &bytes, int offset);

// Tarsel: whole MHz (LE16), tens of kHz (0-99), flags (bit 0 present, bit 2 diagnostics off).
QByteArray encodeTarsel(const SlotSetup &slot);

struct RequestedTarsel
{
    quint32 frequency = 0;
    bool diagnosticOff = false;
};
RequestedTarsel decodeTarsel(const QByteArray &bytes, int offset);

} // namespace Sim::SlotRecord
