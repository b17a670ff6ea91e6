/*
 * Turns one request, already unpacked into a command and its data, into a reply, and applies what
 * the request sets. answer() picks the model's command table; there a request whose data has the
 * wrong length gets no reply, just like an unknown command. The single settings of a Tarsel-X
 * change the working setup alone, while a save writes the setup and the stored configuration
 * together. A forced status is taken before a setting or save is carried out, so a forced refusal
 * leaves both untouched.
 */
#include "ApplicationProtocol.h"

#include "FaultCount.h"
#include "LivingBehaviour.h"
#include "SlotRecord.h"
#include "Wire.h"

namespace Sim {

namespace {

constexpr int SlotCount = 16;
constexpr quint8 StatusStored = 0;
constexpr quint8 StatusBadSlot = 1;
constexpr quint8 StatusBadParameters = 2;

bool validSlot(int slot)
{
    return slot >= 0 && slot < SlotCount;
}

// The limits belong to the ranges. A VomarR takes 74000 and 76000 but not 75000, which lies
// between its two bands. A type not listed here can tune nothing, so a caller that accepts such
// modules must not ask.
bool knownFrequency(quint8 type, quint32 kHz)
{
    switch (type) {
    case ModuleType::Vomar:
    case ModuleType::VomarX:
        return kHz >= 48000 && kHz <= 862000;
    case ModuleType::VomarR:
        return (kHz >= 62000 && kHz <= 74000) || (kHz >= 76000 && kHz <= 108000);
    default:
        return false;
    }
}

// Low byte first, and bits above the sixteenth are dropped: 0x12345 becomes 45 23.
void appendLe16(QByteArray &bytes, quint32 value)
{
    bytes.append(char(value & 0xFF));
    bytes.append(char((value >> 8) & 0xFF));
}

} // namespace

ApplicationProtocol::ApplicationProtocol(ChassisSetup &chassis, StoredConfiguration &memory,
                                         LivingBehaviour &life)
    : setup(chassis)
    , stored(memory)
    , living(life)
{ }

std::optional<ApplicationProtocol::Reply> ApplicationProtocol::answer(quint8 command,
                                                                      const QByteArray &data)
{
    return setup.model == Model::TarselX ? answerTarselX(command, data)
                                         : answerTarsel(command, data);
}

void ApplicationProtocol::forceConfigStatus(quint8 status, int replies)
{
    // -1 lies outside what a quint8 can hold, so "off" cannot be confused with a forced status,
    // not even with 0.
    forcedStatus = replies == 0 ? -1 : status;
    forcedReplies = replies;
}

std::optional<ApplicationProtocol::Reply> ApplicationProtocol::answerTarsel(quint8 command,
                                                                            const QByteArray &data)
{
    namespace C = Wire::Command;
    Reply reply {command, {}};
    switch (command) {
    case C::Identify:
        if (!data.isEmpty())
            return std::nullopt;
        // This model reports the low 16 bits of the serial number alone; the Tarsel-X reply
        // carries all 32.
        appendLe16(reply.data, setup.serialNumber);
        return reply;
    case C::ReadConfig:
        if (!data.isEmpty())
            return std::nullopt;
        reply.data = configBytes();
        return reply;
    case C::ReadSignalLevels:
        if (!data.isEmpty())
            return std::nullopt;
        reply.data = living.readLevels();
        return reply;
    case C::SaveConfig:
        // Sixteen slot records and one last byte for the control module.
        if (data.size() != 16 * SlotRecord::TarselSize + 1)
            return std::nullopt;
        // The Tarsel answers the save with a frame without data whose command byte is the status.
        reply.command = saveConfigTarsel(data);
        return reply;
    default:
        return std::nullopt;
    }
}

std::optional<ApplicationProtocol::Reply> ApplicationProtocol::answerTarselX(quint8 command,
                                                                             const QByteArray &data)
{
    namespace C = Wire::Command;
    Reply reply {command, {}};
    const auto expect = [&data](int count) { return data.size() == count; };
    switch (command) {
    case C::Identify:
        if (!expect(0))
            return std::nullopt;
        // The 32-bit serial number goes out as two words, low word first: 0x00012345 becomes 45 23
        // 01 00.
        appendLe16(reply.data, setup.serialNumber & 0xFFFF);
        appendLe16(reply.data, setup.serialNumber >> 16);
        appendLe16(reply.data, setup.firmwareVersion);
        appendLe16(reply.data, setup.hardwareModel);
        reply.data.append(char(setup.hardwareRevision));
        reply.data.append(char(setup.hardwareVariant));
        return reply;
    case C::ReadConfig:
        if (!expect(0))
            return std::nullopt;
        reply.data = configBytes();
        return reply;
    case C::ReadSignalLevels:
        if (!expect(0))
            return std::nullopt;
        reply.data = living.readLevels();
        return reply;
    case C::ReadThresholds:
        if (!expect(0))
            return std::nullopt;
        for (const SlotSetup &slot : setup.slots)
            reply.data.append(char(slot.threshold));
        return reply;
    case C::ReadErrors: {
        if (!expect(0))
            return std::nullopt;
        const LivingBehaviour::ErrorMasks masks = living.errors();
        // The order of this list is the layout of the reply: the three present masks, then the
        // three latched ones, two bytes each, 12 bytes in all.
        for (const quint16 mask :
             {masks.lowSignal, masks.notResponding, masks.pllFailure, masks.latchedLowSignal,
              masks.latchedNotResponding, masks.latchedPllFailure})
            appendLe16(reply.data, mask);
        return reply;
    }
    case C::ReadRadioStatus: {
        if (!expect(0))
            return std::nullopt;
        // The step comes before the masks are gathered, so that both describe the same moment.
        living.stepRadio();
        quint16 rdsMask = 0;
        quint16 stereoMask = 0;
        // Bit i stands for slot i: RDS on slots 0 and 3 gives 0x0009.
        for (int i = 0; i < SlotCount; ++i) {
            if (living.rds(i))
                rdsMask |= 1u << i;
            if (living.stereo(i))
                stereoMask |= 1u << i;
        }
        appendLe16(reply.data, rdsMask);
        appendLe16(reply.data, stereoMask);
        // Four zero bytes fill the reply up to eight.
        reply.data.append(QByteArray(4, '\0'));
        return reply;
    }
    case C::ClearLatchedErrors:
        if (!expect(0))
            return std::nullopt;
        living.clearLatches();
        reply.data.append(char(0));
        return reply;
    case C::SetModuleConfig: {
        if (!expect(1 + SlotRecord::TarselXSize))
            return std::nullopt;
        quint8 status = 0;
        // A forced StatusStored uses up its turn but does not replace the work: the request is
        // still checked and carried out, and its real result is reported. Any other forced status
        // skips the call, so nothing changes. The other settings and the saves follow the same
        // pattern.
        if (!takeForcedStatus(&status) || status == StatusStored)
            status = setModuleConfig(data);
        reply.data.append(char(status));
        return reply;
    }
    case C::SetControlModule: {
        if (!expect(1))
            return std::nullopt;
        quint8 status = 0;
        if (!takeForcedStatus(&status) || status == StatusStored) {
            const int slot = quint8(data.at(0));
            status = validSlot(slot) ? StatusStored : StatusBadSlot;
            // Only the working setup changes. Until a save stores it, a restart brings the former
            // control module back.
            if (status == StatusStored)
                setup.controlModule = quint8(slot);
        }
        reply.data.append(char(status));
        return reply;
    }
    case C::SetThresholds: {
        if (!expect(SlotCount))
            return std::nullopt;
        quint8 status = 0;
        if (!takeForcedStatus(&status) || status == StatusStored) {
            // Thresholds have no field in StoredConfiguration, so a restart, which copies the
            // stored values back, leaves them as set here.
            for (int i = 0; i < SlotCount; ++i)
                setup.slots[i].threshold = quint8(data.at(i));
            // Called once all sixteen thresholds are in place, so the latches are never judged by
            // a mix of old and new ones.
            living.updateLatches();
            status = StatusStored;
        }
        reply.data.append(char(status));
        return reply;
    }
    case C::SaveConfig: {
        if (!expect(SlotCount * SlotRecord::TarselXSize + 1))
            return std::nullopt;
        quint8 status = 0;
        if (!takeForcedStatus(&status) || status == StatusStored)
            status = saveConfigX(data);
        reply.data.append(char(status));
        return reply;
    }
    case C::Reboot:
        if (!expect(0))
            return std::nullopt;
        // This only acknowledges. The owner sends the reply first and enters the boot loader
        // afterwards.
        reply.data.append(char(0));
        return reply;
    default:
        return std::nullopt;
    }
}

// Answers whether this request gets a forced status, and spends one turn when it does. When it
// returns false, *status is left as it was, so callers must not rely on it then.
bool ApplicationProtocol::takeForcedStatus(quint8 *status)
{
    if (forcedStatus < 0 || !fires(forcedReplies))
        return false;
    *status = quint8(forcedStatus);
    // The last turn has been spent, so the status is switched off as well.
    if (forcedReplies == 0)
        forcedStatus = -1;
    return true;
}

// Byte 0 names the slot and the record follows from byte 1. Both checks come before the first
// assignment, so a refused request leaves the slot as it was. The stored configuration is not
// touched.
quint8 ApplicationProtocol::setModuleConfig(const QByteArray &data)
{
    const int slot = quint8(data.at(0));
    if (!validSlot(slot))
        return StatusBadSlot;
    const SlotRecord::RequestedX request = SlotRecord::decodeX(data, 1);
    SlotSetup &target = setup.slots[slot];
    // Only a module the chassis knows can be set, and only to what it can tune.
    if (request.type != target.type || !knownFrequency(request.type, request.frequency))
        return StatusBadParameters;
    target.frequency = request.frequency;
    target.diagnosticOff = request.diagnosticOff;
    target.options = request.options;
    living.updateLatches();
    return StatusStored;
}

// Works in two passes, so that a save is taken whole or not at all: a bad record for slot 15 must
// not leave slots 0 to 14 changed. The first pass decodes and checks the records, the second
// writes them to the working setup and the stored configuration.
quint8 ApplicationProtocol::saveConfigX(const QByteArray &data)
{
    std::array<SlotRecord::RequestedX, 16> requests;
    for (int i = 0; i < SlotCount; ++i) {
        requests[i] = SlotRecord::decodeX(data, i * SlotRecord::TarselXSize);
        const quint8 installed = setup.slots[i].type;
        // A save cannot change which module sits in a slot; the type must match even for an empty
        // slot.
        if (requests[i].type != installed)
            return StatusBadParameters;
        // Empty slots and modules the chassis does not know are stored as they come.
        const bool known = installed >= ModuleType::Vomar && installed <= ModuleType::VomarR;
        if (known && !knownFrequency(installed, requests[i].frequency))
            return StatusBadParameters;
    }
    for (int i = 0; i < SlotCount; ++i) {
        SlotSetup &slot = setup.slots[i];
        slot.frequency = requests[i].frequency;
        slot.diagnosticOff = requests[i].diagnosticOff;
        slot.options = requests[i].options;
        stored.frequency[i] = slot.frequency;
        stored.options[i] = slot.options;
        stored.diagnosticOff[i] = slot.diagnosticOff;
    }
    // The upper four bits are ignored, so the slot is in range without a check: 0x13 selects slot
    // 3, whereas SetControlModule refuses the same byte with StatusBadSlot.
    setup.controlModule = quint8(data.at(SlotCount * SlotRecord::TarselXSize)) & 0x0F;
    stored.controlModule = setup.controlModule;
    living.updateLatches();
    return StatusStored;
}

// The result becomes the command byte of the reply. Unlike saveConfigX(), this compares neither
// module types nor frequency ranges: a save of the right length is taken unless another status is
// forced.
quint8 ApplicationProtocol::saveConfigTarsel(const QByteArray &data)
{
    quint8 status = 0;
    if (takeForcedStatus(&status) && status != StatusStored)
        return status;
    for (int i = 0; i < SlotCount; ++i) {
        const SlotRecord::RequestedTarsel request
            = SlotRecord::decodeTarsel(data, i * SlotRecord::TarselSize);
        SlotSetup &slot = setup.slots[i];
        // Keeps only the bits of the word that hold the frequency.
        slot.frequency = request.frequency & SlotRecord::Bit::FrequencyMask;
        slot.diagnosticOff = request.diagnosticOff;
        stored.frequency[i] = slot.frequency;
        stored.diagnosticOff[i] = slot.diagnosticOff;
    }
    setup.controlModule = quint8(data.at(16 * SlotRecord::TarselSize)) & 0x0F;
    stored.controlModule = setup.controlModule;
    return StatusStored;
}

void ApplicationProtocol::freezeWordErrors(int slot, bool on)
{
    if (!validSlot(slot))
        return;
    // Switching on again while frozen takes a new snapshot; switching off returns the slot to its
    // live flags.
    auto &frozen = frozenWordErrors[size_t(slot)];
    if (!on) {
        frozen.reset();
        return;
    }
    const SlotSetup &current = setup.slots[slot];
    // Low signal is no field of the slot but a bit of the mask that the living behaviour computes.
    // The other two flags come straight from the setup.
    frozen = WordErrors {bool(living.currentErrors().lowSignal & (1u << slot)),
                         current.notResponding, current.pllFailure};
}

// Builds the reply from the working setup, so it shows settings that have not been saved yet.
// Frozen flags apply to a Tarsel-X alone, since the Tarsel branch is tested first.
QByteArray ApplicationProtocol::configBytes() const
{
    QByteArray bytes;
    const quint16 lowSignal = living.currentErrors().lowSignal;
    for (int i = 0; i < SlotCount; ++i) {
        if (setup.model == Model::Tarsel)
            bytes.append(SlotRecord::encodeTarsel(setup.slots[i]));
        else if (const auto &frozen = frozenWordErrors[size_t(i)]) {
            // A copy, so the frozen flags go into the record without altering the setup; frequency
            // and options in it stay current.
            SlotSetup slot = setup.slots[i];
            slot.notResponding = frozen->notResponding;
            slot.pllFailure = frozen->pllFailure;
            bytes.append(SlotRecord::encodeX(slot, frozen->lowSignal));
        } else {
            bytes.append(SlotRecord::encodeX(setup.slots[i], lowSignal & (1u << i)));
        }
    }
    bytes.append(char(setup.controlModule & 0x0F));
    return bytes;
}

} // namespace Sim
