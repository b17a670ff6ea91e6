/*
 * Converts a slot between its settings and the bytes of the two record layouts, 5 bytes for a
 * Tarsel-X and 4 for a Tarsel. Encoding includes the state the chassis reports, while decoding
 * keeps only what a request may set, so a round trip drops the state bits.
 */
#include "SlotRecord.h"

namespace Sim::SlotRecord {

QByteArray encodeX(const SlotSetup &slot, bool lowSignal)
{
    // The mask keeps a frequency above 20 bits from spilling into the type. Type 2 at 175250 kHz,
    // present and without other flags, gives 0x0222AC92, sent as 92 AC 22 02.
    quint32 word
        = (slot.frequency & Bit::FrequencyMask) | (quint32(slot.type & 0x0F) << Bit::TypeShift);
    if (slot.diagnosticOff)
        word |= Bit::DiagnosticOff;
    if (slot.isPresent())
        word |= Bit::Present;
    if (slot.slotFailure)
        word |= Bit::SlotFailure;
    if (slot.moduleReplaced)
        word |= Bit::Replaced;
    if (slot.notResponding)
        word |= Bit::NotResponding;
    if (lowSignal)
        word |= Bit::LowSignal;
    // Reported bits are cleared first, so stale ones in the stored options cannot show; they are
    // rebuilt from the slot's own flags.
    quint8 options = slot.options & ~ReportedOptions;
    if (slot.type == ModuleType::VomarR) {
        if (slot.rds)
            options |= Option::Rds;
        if (slot.stereo)
            options |= Option::Stereo;
    }
    if (slot.pllFailure)
        options |= Option::PllFailure;
    QByteArray bytes;
    for (int i = 0; i < 4; ++i)
        bytes.append(char((word >> (8 * i)) & 0xFF));
    bytes.append(char(options));
    return bytes;
}

RequestedX decodeX(const QByteArray &bytes, int offset)
{
    quint32 word = 0;
    // Without the quint8 cast, a byte of 0x80 or more could sign-extend and set all higher bits.
    for (int i = 0; i < 4; ++i)
        word |= quint32(quint8(bytes.at(offset + i))) << (8 * i);
    RequestedX request;
    request.frequency = word & Bit::FrequencyMask;
    request.type = quint8((word >> Bit::TypeShift) & 0x0F);
    request.diagnosticOff = word & Bit::DiagnosticOff;
    request.options = quint8(bytes.at(offset + 4)) & ~ReportedOptions;
    return request;
}

QByteArray encodeTarsel(const SlotSetup &slot)
{
    const quint32 megahertz = slot.frequency / 1000;
    QByteArray bytes;
    bytes.append(char(megahertz & 0xFF));
    bytes.append(char((megahertz >> 8) & 0xFF));
    // 175250 kHz becomes 175 and 25; anything below 10 kHz is cut off.
    bytes.append(char((slot.frequency / 10) % 100));
    bytes.append(char((slot.isPresent() ? 0x01 : 0) | (slot.diagnosticOff ? 0x04 : 0)));
    return bytes;
}

RequestedTarsel decodeTarsel(const QByteArray &bytes, int offset)
{
    const quint32 megahertz = quint8(bytes.at(offset)) | (quint8(bytes.at(offset + 1)) << 8);
    RequestedTarsel request;
    request.frequency = (megahertz * 100 + quint8(bytes.at(offset + 2))) * 10;
    request.diagnosticOff = quint8(bytes.at(offset + 3)) & 0x04;
    return request;
}

} // namespace Sim::SlotRecord
