#include "ChassisEngine.h"

#include "FirmwareImage.h"
#include "SlotRecord.h"
#include "Wire.h"

#include <algorithm>

namespace Sim {

namespace {

using namespace std::chrono;

constexpr int ApplicationBaud = 19200;
constexpr int BootLoaderBaud = 38400;
// The boot loader speaks up this long after the restart reply left.
constexpr auto LoaderStart = milliseconds(20);
constexpr int SlotCount = 16;
constexpr quint8 StatusStored = 0;
constexpr quint8 StatusBadSlot = 1;
constexpr quint8 StatusBadParameters = 2;
// Living behaviour: how far a level wanders from its centre, and how often things change.
constexpr int DriftRange = 3;
constexpr double VomarStepChance = 0.15;
constexpr double DipChance = 0.01;
constexpr double RadioToggleChance = 0.03;

ChassisEngine::TimePoint byteTimeAfter(ChassisEngine::TimePoint t, qint64 bytes, int baud)
{
    return t + microseconds(Wire::wireTimeUs(bytes, baud));
}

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

void appendLe16(QByteArray &bytes, quint32 value)
{
    bytes.append(char(value & 0xFF));
    bytes.append(char((value >> 8) & 0xFF));
}

// Counts a fault down: >0 fires that many more times, -1 for ever, 0 off.
bool fires(int &count)
{
    if (count == 0)
        return false;
    if (count > 0)
        --count;
    return true;
}

} // namespace

ChassisEngine::ChassisEngine(const ChassisSetup &initial, TimePoint start)
    : setup(initial)
    , random(initial.seed)
    , startTime(start)
    , bootUntil(TimePoint::max())
    , inputLineFreeAt(start)
    , outputLineFreeAt(start)
{
    setup.controlModule &= 0x0F;
    for (int i = 0; i < SlotCount; ++i) {
        levelNow[i] = setup.slots[i].signalLevel;
        stored.frequency[i] = setup.slots[i].frequency;
        stored.options[i] = setup.slots[i].options;
        stored.diagnosticOff[i] = setup.slots[i].diagnosticOff;
    }
    stored.controlModule = setup.controlModule;
    updateLatches();
}

// ---------------------------------------------------------------------------------------------
// Line side

int ChassisEngine::baud() const
{
    return mode == State::BootLoader ? BootLoaderBaud : ApplicationBaud;
}

qint64 ChassisEngine::msecsAt(TimePoint t) const
{
    return duration_cast<milliseconds>(t - startTime).count();
}

void ChassisEngine::receive(const QByteArray &bytes, TimePoint now)
{
    if (pluggedOut)
        return;
    // With pacing on, the bytes the program wrote at once arrive one after another at line speed.
    TimePoint t = now;
    const bool paced = setup.pacing == Pacing::LineSpeed;
    if (paced)
        t = std::max(now, inputLineFreeAt);
    for (int i = 0; i < bytes.size(); ++i)
        inputArrival.push_back(paced ? byteTimeAfter(t, i + 1, baud()) : now);
    if (paced && !bytes.isEmpty())
        inputLineFreeAt = inputArrival.back();
    input.append(bytes);
}

void ChassisEngine::advance(TimePoint now)
{
    if (pluggedOut)
        return;
    processTimers(now);
    inputWaitUntil.reset();
    if (mode != State::BootLoader)
        processFrames(now);
    // A restart command switches to the boot loader in the middle of the input.
    if (mode == State::BootLoader)
        processBootPackets(now);
    processTimers(now);
}

std::optional<ChassisEngine::TimePoint> ChassisEngine::arrivalOf(int count) const
{
    if (count <= 0 || count > int(inputArrival.size()))
        return std::nullopt;
    return inputArrival[size_t(count - 1)];
}

void ChassisEngine::consumeInput(int count)
{
    input.remove(0, count);
    inputArrival.erase(inputArrival.begin(), inputArrival.begin() + count);
}

void ChassisEngine::processFrames(TimePoint now)
{
    while (!input.isEmpty() && mode != State::BootLoader) {
        // Only whole frames whose last byte has arrived are taken; the parser decides by the
        // length byte, never by a pause.
        if (quint8(input.at(0)) == Wire::FrameStart && input.size() >= 2
            && quint8(input.at(1)) >= 2) {
            const int total = quint8(input.at(1)) + 2;
            if (input.size() < total)
                return;
            const TimePoint complete = *arrivalOf(total);
            if (complete > now) {
                inputWaitUntil = complete;
                return;
            }
        }
        const int before = input.size();
        Wire::DecodedFrame frame;
        const Wire::Take take = Wire::takeFrame(input, frame);
        if (take == Wire::Take::NeedMore)
            return;
        const int used = before - input.size();
        const TimePoint at = *std::max_element(inputArrival.begin(), inputArrival.begin() + used);
        inputArrival.erase(inputArrival.begin(), inputArrival.begin() + used);
        if (take == Wire::Take::Frame)
            handleFrame(frame.command, frame.data, frame.intact, at);
    }
}

QByteArray ChassisEngine::takeDueOutput(TimePoint now)
{
    QByteArray out;
    while (!output.empty()) {
        Chunk &chunk = output.front();
        if (now < chunk.notBefore)
            break;
        if (chunk.baud == 0) {
            out.append(chunk.bytes);
            output.pop_front();
            continue;
        }
        if (!chunk.start)
            chunk.start = std::max(chunk.notBefore, outputLineFreeAt);
        // A byte may leave once its ten bits would have been on the line.
        const qint64 elapsedUs = duration_cast<microseconds>(now - *chunk.start).count();
        const int due
            = int(std::min<qint64>(chunk.bytes.size(), elapsedUs * chunk.baud / 10'000'000));
        if (due > chunk.sent) {
            out.append(chunk.bytes.mid(chunk.sent, due - chunk.sent));
            chunk.sent = due;
        }
        if (chunk.sent < chunk.bytes.size())
            break;
        outputLineFreeAt = byteTimeAfter(*chunk.start, chunk.bytes.size(), chunk.baud);
        output.pop_front();
    }
    return out;
}

ChassisEngine::TimePoint ChassisEngine::nextWake() const
{
    TimePoint next = TimePoint::max();
    if (!output.empty()) {
        const Chunk &chunk = output.front();
        if (chunk.baud == 0 || !chunk.start)
            next = std::max(chunk.notBefore, chunk.baud == 0 ? chunk.notBefore : outputLineFreeAt);
        else
            next = byteTimeAfter(*chunk.start, chunk.sent + 1, chunk.baud);
    }
    if (inputWaitUntil)
        next = std::min(next, *inputWaitUntil);
    if (mode == State::BootLoader)
        next = std::min(next, loader.deadline());
    if (mode == State::Booting && !bootHeld)
        next = std::min(next, bootUntil);
    return next;
}

void ChassisEngine::unplug()
{
    pluggedOut = true;
    input.clear();
    inputArrival.clear();
    output.clear();
}

void ChassisEngine::processTimers(TimePoint now)
{
    if (mode == State::BootLoader && now >= loader.deadline()) {
        // Nobody sends blocks: the boot loader gives up and starts the firmware it has, unless
        // that firmware is half overwritten.
        if (loader.holdsPartialFirmware())
            deliver(loader.askAgain(setup.boot, now), now);
        else
            startBooting(now, false);
    }
    if (mode == State::Booting && !bootHeld && now >= bootUntil)
        startApplication();
}

void ChassisEngine::enqueue(const QByteArray &bytes, TimePoint notBefore)
{
    Chunk chunk;
    chunk.bytes = bytes;
    chunk.notBefore = notBefore;
    chunk.baud = setup.pacing == Pacing::LineSpeed ? baud() : 0;
    output.push_back(chunk);
}

// ---------------------------------------------------------------------------------------------
// Application protocol

void ChassisEngine::handleFrame(quint8 command, const QByteArray &data, bool intact, TimePoint at)
{
    ReceivedMessage message;
    message.kind = ReceivedMessage::Frame;
    message.msecs = msecsAt(at);
    message.command = command;
    message.payload = data;
    message.intact = intact;
    record << message;
    if (!intact || silent || mode != State::Application)
        return;
    if (setup.model == Model::TarselX && command == Wire::Command::Reboot && loader.flashCount() > 0
        && loader.fires(BootFault::RestartRefused, loader.faultBlock()))
        return;
    updateLatches();
    const std::optional<Reply> reply = setup.model == Model::TarselX ? answerTarselX(command, data)
                                                                     : answerTarsel(command, data);
    if (!reply)
        return;
    sendReply(*reply, at);
    if (setup.model == Model::TarselX && command == Wire::Command::Reboot)
        enterBootLoader(at);
}

std::optional<ChassisEngine::Reply> ChassisEngine::answerTarsel(quint8 command,
                                                                const QByteArray &data)
{
    namespace C = Wire::Command;
    Reply reply {command, {}};
    switch (command) {
    case C::Identify:
        if (!data.isEmpty())
            return std::nullopt;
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
        if (setup.living)
            stepLevels();
        for (int i = 0; i < SlotCount; ++i)
            reply.data.append(char(levelNow[i]));
        return reply;
    case C::SaveConfig:
        if (data.size() != 16 * SlotRecord::TarselSize + 1)
            return std::nullopt;
        // The Tarsel answers the save with a frame without data whose command byte is the status.
        reply.command = saveConfigTarsel(data);
        return reply;
    default:
        return std::nullopt;
    }
}

std::optional<ChassisEngine::Reply> ChassisEngine::answerTarselX(quint8 command,
                                                                 const QByteArray &data)
{
    namespace C = Wire::Command;
    Reply reply {command, {}};
    const auto expect = [&data](int count) { return data.size() == count; };
    switch (command) {
    case C::Identify:
        if (!expect(0))
            return std::nullopt;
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
        if (setup.living)
            stepLevels();
        for (int i = 0; i < SlotCount; ++i)
            reply.data.append(char(levelNow[i]));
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
        const ErrorMasks masks = errors();
        for (const quint16 mask :
             {masks.lowSignal, masks.notResponding, masks.pllFailure, masks.latchedLowSignal,
              masks.latchedNotResponding, masks.latchedPllFailure})
            appendLe16(reply.data, mask);
        return reply;
    }
    case C::ReadRadioStatus: {
        if (!expect(0))
            return std::nullopt;
        if (setup.living)
            stepRadio();
        quint16 rdsMask = 0;
        quint16 stereoMask = 0;
        for (int i = 0; i < SlotCount; ++i) {
            if (rds(i))
                rdsMask |= 1u << i;
            if (stereo(i))
                stereoMask |= 1u << i;
        }
        appendLe16(reply.data, rdsMask);
        appendLe16(reply.data, stereoMask);
        reply.data.append(QByteArray(4, '\0'));
        return reply;
    }
    case C::ClearLatchedErrors:
        if (!expect(0))
            return std::nullopt;
        clearLatchedErrors();
        reply.data.append(char(0));
        return reply;
    case C::SetModuleConfig: {
        if (!expect(1 + SlotRecord::TarselXSize))
            return std::nullopt;
        quint8 status = 0;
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
            for (int i = 0; i < SlotCount; ++i)
                setup.slots[i].threshold = quint8(data.at(i));
            updateLatches();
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
        reply.data.append(char(0));
        return reply;
    default:
        return std::nullopt;
    }
}

bool ChassisEngine::takeForcedStatus(quint8 *status)
{
    if (faults.forcedStatus < 0 || !fires(faults.forcedReplies))
        return false;
    *status = quint8(faults.forcedStatus);
    if (faults.forcedReplies == 0)
        faults.forcedStatus = -1;
    return true;
}

quint8 ChassisEngine::setModuleConfig(const QByteArray &data)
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
    updateLatches();
    return StatusStored;
}

quint8 ChassisEngine::saveConfigX(const QByteArray &data)
{
    std::array<SlotRecord::RequestedX, 16> requests;
    for (int i = 0; i < SlotCount; ++i) {
        requests[i] = SlotRecord::decodeX(data, i * SlotRecord::TarselXSize);
        const quint8 installed = setup.slots[i].type;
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
    setup.controlModule = quint8(data.at(SlotCount * SlotRecord::TarselXSize)) & 0x0F;
    stored.controlModule = setup.controlModule;
    updateLatches();
    return StatusStored;
}

quint8 ChassisEngine::saveConfigTarsel(const QByteArray &data)
{
    quint8 status = 0;
    if (takeForcedStatus(&status) && status != StatusStored)
        return status;
    for (int i = 0; i < SlotCount; ++i) {
        const SlotRecord::RequestedTarsel request
            = SlotRecord::decodeTarsel(data, i * SlotRecord::TarselSize);
        SlotSetup &slot = setup.slots[i];
        slot.frequency = request.frequency & SlotRecord::Bit::FrequencyMask;
        slot.diagnosticOff = request.diagnosticOff;
        stored.frequency[i] = slot.frequency;
        stored.diagnosticOff[i] = slot.diagnosticOff;
    }
    setup.controlModule = quint8(data.at(16 * SlotRecord::TarselSize)) & 0x0F;
    stored.controlModule = setup.controlModule;
    return StatusStored;
}

void ChassisEngine::sendReply(const Reply &reply, TimePoint at)
{
    if (fires(faults.drop))
        return;
    quint8 command = reply.command;
    QByteArray data = reply.data;
    if (fires(faults.wrongCommand))
        command ^= 0x40;
    if (fires(faults.wrongCount))
        data.append(char(0));
    QByteArray bytes = Wire::frame(command, data);
    if (fires(faults.badChecksum))
        bytes[bytes.size() - 1] = char(quint8(bytes.at(bytes.size() - 1)) + 1);
    if (!faults.noise.isEmpty() && fires(faults.noiseReplies))
        bytes.prepend(faults.noise);
    enqueue(bytes, at + milliseconds(faults.delayMs));
}

// ---------------------------------------------------------------------------------------------
// Boot loader

void ChassisEngine::enterBootLoader(TimePoint at)
{
    ++reboots;
    mode = State::BootLoader;
    // The restart reply leaves at 19200 baud first; the loader then speaks at 38400.
    const TimePoint first = at + milliseconds(faults.delayMs) + LoaderStart;
    deliver(loader.start(setup.boot, first), first);
}

void ChassisEngine::powerCycle(TimePoint now)
{
    input.clear();
    inputArrival.clear();
    output.clear();
    inputWaitUntil.reset();
    if (loader.holdsPartialFirmware()) {
        mode = State::BootLoader;
        const TimePoint first = now + milliseconds(setup.boot.bootTimeMs);
        deliver(loader.start(setup.boot, first), first);
    } else {
        startBooting(now, false);
    }
}

void ChassisEngine::deliver(const BootLoaderEngine::Answer &answer, TimePoint at)
{
    for (const QByteArray &packet : answer.packets)
        enqueue(packet, at);
    if (answer.next != BootLoaderEngine::Next::Listen)
        startBooting(at, answer.next == BootLoaderEngine::Next::BootNew);
}

void ChassisEngine::processBootPackets(TimePoint now)
{
    const int total = BootLoaderEngine::packetSize(setup.boot);
    while (!input.isEmpty() && mode == State::BootLoader) {
        // Resynchronise on the start byte and the block packet type.
        if (quint8(input.at(0)) != Wire::BootStart) {
            consumeInput(1);
            continue;
        }
        if (input.size() < 2)
            return;
        if (quint8(input.at(1)) != Wire::BlockPacketType) {
            consumeInput(1);
            continue;
        }
        if (input.size() < total)
            return;
        const TimePoint complete = *arrivalOf(total);
        if (complete > now) {
            inputWaitUntil = complete;
            return;
        }
        const QByteArray packet = input.left(total);
        consumeInput(total);
        ReceivedMessage message;
        const BootLoaderEngine::Answer answer
            = loader.handle(setup.boot, packet, complete, &message);
        message.msecs = msecsAt(complete);
        record << message;
        deliver(answer, complete);
    }
}

void ChassisEngine::startBooting(TimePoint at, bool flashed)
{
    mode = State::Booting;
    loader.stop();
    bootHeld = flashed && loader.fires(BootFault::NeverBoot, loader.faultBlock());
    bootUntil = at + milliseconds(setup.boot.bootTimeMs);
    if (flashed)
        setup.firmwareVersion = setup.boot.newFirmwareVersion;
    input.clear();
    inputArrival.clear();
}

void ChassisEngine::startApplication()
{
    mode = State::Application;
    bootUntil = TimePoint::max();
    // A restart brings the stored configuration back and forgets the latched errors.
    for (int i = 0; i < SlotCount; ++i) {
        setup.slots[i].frequency = stored.frequency[i];
        setup.slots[i].options = stored.options[i];
        setup.slots[i].diagnosticOff = stored.diagnosticOff[i];
    }
    setup.controlModule = stored.controlModule;
    latchedLow = latchedNotResponding = latchedPll = 0;
    updateLatches();
}

void ChassisEngine::expectFirmware(const FirmwareImage &image)
{
    setup.boot.blockCount = image.blockCount();
    setup.boot.blockSize = image.blockSize;
    setup.boot.newFirmwareVersion = image.version();
}

// ---------------------------------------------------------------------------------------------
// Errors and the living chassis

ChassisEngine::ErrorMasks ChassisEngine::currentErrors() const
{
    ErrorMasks masks;
    for (int i = 0; i < SlotCount; ++i) {
        const SlotSetup &slot = setup.slots[i];
        const quint16 bit = quint16(1u << i);
        const bool levelled = slot.type >= ModuleType::Vomar && slot.type <= ModuleType::VomarR;
        if (levelled && !slot.diagnosticOff && qint8(levelNow[i]) < qint8(slot.threshold))
            masks.lowSignal |= bit;
        if (slot.notResponding)
            masks.notResponding |= bit;
        if (slot.pllFailure)
            masks.pllFailure |= bit;
    }
    return masks;
}

ChassisEngine::ErrorMasks ChassisEngine::errors() const
{
    ErrorMasks masks = currentErrors();
    masks.latchedLowSignal = latchedLow | masks.lowSignal;
    masks.latchedNotResponding = latchedNotResponding | masks.notResponding;
    masks.latchedPllFailure = latchedPll | masks.pllFailure;
    return masks;
}

void ChassisEngine::updateLatches()
{
    const ErrorMasks masks = currentErrors();
    latchedLow |= masks.lowSignal;
    latchedNotResponding |= masks.notResponding;
    latchedPll |= masks.pllFailure;
}

void ChassisEngine::clearLatchedErrors()
{
    latchedLow = latchedNotResponding = latchedPll = 0;
    updateLatches();
}

bool ChassisEngine::chance(double probability)
{
    return std::uniform_real_distribution<double>(0.0, 1.0)(random) < probability;
}

void ChassisEngine::stepLevels()
{
    std::uniform_int_distribution<int> step(-1, 1);
    for (int i = 0; i < SlotCount; ++i) {
        const SlotSetup &slot = setup.slots[i];
        if (!slot.isPresent())
            continue;
        const int centre = slot.signalLevel;
        if (setup.model == Model::Tarsel || slot.type == ModuleType::Vomar) {
            // A Vomar reports four coarse steps, 1 to 4.
            if (chance(VomarStepChance))
                levelNow[i] = quint8(std::clamp(centre + step(random), 1, 4));
            continue;
        }
        if (slot.type != ModuleType::VomarX && slot.type != ModuleType::VomarR)
            continue;
        if (chance(DipChance)) {
            levelNow[i] = quint8(std::max(0, int(slot.threshold) - 3));
            continue;
        }
        const int offset
            = std::clamp(int(qint8(levelNow[i])) - centre + step(random), -DriftRange, DriftRange);
        levelNow[i] = quint8(std::clamp(centre + offset, 0, 127));
    }
    updateLatches();
}

void ChassisEngine::stepRadio()
{
    for (SlotSetup &slot : setup.slots) {
        if (slot.type != ModuleType::VomarR)
            continue;
        if (chance(RadioToggleChance))
            slot.rds = !slot.rds;
        if (chance(RadioToggleChance))
            slot.stereo = !slot.stereo;
    }
}

// ---------------------------------------------------------------------------------------------
// Control side

SimulatedChassis::State ChassisEngine::state() const
{
    return pluggedOut ? State::Unplugged : mode;
}

void ChassisEngine::setSlot(int slot, const SlotSetup &value)
{
    if (!validSlot(slot))
        return;
    setup.slots[slot] = value;
    levelNow[slot] = value.signalLevel;
    stored.frequency[slot] = value.frequency;
    stored.options[slot] = value.options;
    stored.diagnosticOff[slot] = value.diagnosticOff;
    updateLatches();
}

SlotSetup ChassisEngine::slot(int slot) const
{
    return validSlot(slot) ? setup.slots[slot] : SlotSetup {};
}

SlotSetup ChassisEngine::storedSlot(int slot) const
{
    if (!validSlot(slot))
        return {};
    SlotSetup value = setup.slots[slot];
    value.frequency = stored.frequency[slot];
    value.options = stored.options[slot];
    value.diagnosticOff = stored.diagnosticOff[slot];
    return value;
}

void ChassisEngine::setControlModule(int slot)
{
    if (!validSlot(slot))
        return;
    setup.controlModule = quint8(slot);
    stored.controlModule = quint8(slot);
}

QByteArray ChassisEngine::configBytes() const
{
    QByteArray bytes;
    const ErrorMasks masks = currentErrors();
    for (int i = 0; i < SlotCount; ++i) {
        if (setup.model == Model::Tarsel)
            bytes.append(SlotRecord::encodeTarsel(setup.slots[i]));
        else
            bytes.append(SlotRecord::encodeX(setup.slots[i], masks.lowSignal & (1u << i)));
    }
    bytes.append(char(setup.controlModule & 0x0F));
    return bytes;
}

void ChassisEngine::setSignalLevel(int slot, quint8 raw)
{
    if (!validSlot(slot))
        return;
    setup.slots[slot].signalLevel = raw;
    levelNow[slot] = raw;
    updateLatches();
}

quint8 ChassisEngine::signalLevel(int slot) const
{
    return validSlot(slot) ? levelNow[slot] : 0;
}

void ChassisEngine::setThreshold(int slot, quint8 raw)
{
    if (!validSlot(slot))
        return;
    setup.slots[slot].threshold = raw;
    updateLatches();
}

quint8 ChassisEngine::threshold(int slot) const
{
    return validSlot(slot) ? setup.slots[slot].threshold : 0;
}

void ChassisEngine::setNotResponding(int slot, bool on)
{
    if (!validSlot(slot))
        return;
    setup.slots[slot].notResponding = on;
    updateLatches();
}

void ChassisEngine::setPllFailure(int slot, bool on)
{
    if (!validSlot(slot))
        return;
    setup.slots[slot].pllFailure = on;
    updateLatches();
}

void ChassisEngine::setSlotFailure(int slot, bool on)
{
    if (validSlot(slot))
        setup.slots[slot].slotFailure = on;
}

void ChassisEngine::setModuleReplaced(int slot, bool on)
{
    if (validSlot(slot))
        setup.slots[slot].moduleReplaced = on;
}

void ChassisEngine::setRds(int slot, bool on)
{
    if (validSlot(slot))
        setup.slots[slot].rds = on;
}

void ChassisEngine::setStereo(int slot, bool on)
{
    if (validSlot(slot))
        setup.slots[slot].stereo = on;
}

bool ChassisEngine::rds(int slot) const
{
    return validSlot(slot) && setup.slots[slot].type == ModuleType::VomarR && setup.slots[slot].rds;
}

bool ChassisEngine::stereo(int slot) const
{
    return validSlot(slot) && setup.slots[slot].type == ModuleType::VomarR
        && setup.slots[slot].stereo;
}

void ChassisEngine::setHardwareId(quint16 model, quint8 revision, quint8 variant)
{
    setup.hardwareModel = model;
    setup.hardwareRevision = revision;
    setup.hardwareVariant = variant;
}

void ChassisEngine::setLiving(bool living)
{
    setup.living = living;
    if (living)
        return;
    // Without life the chassis reports exactly what was configured.
    for (int i = 0; i < SlotCount; ++i)
        levelNow[i] = setup.slots[i].signalLevel;
    updateLatches();
}

void ChassisEngine::setSeed(quint32 seed)
{
    setup.seed = seed;
    random.seed(seed);
}

void ChassisEngine::setNoise(const QByteArray &bytes, int replies)
{
    faults.noise = bytes;
    faults.noiseReplies = bytes.isEmpty() ? 0 : replies;
}

void ChassisEngine::forceConfigStatus(quint8 status, int replies)
{
    faults.forcedStatus = replies == 0 ? -1 : status;
    faults.forcedReplies = replies;
}

void ChassisEngine::setBootFault(BootFault fault, int block, int times, TimePoint now)
{
    loader.setFault(fault, block, times);
    if (fault != BootFault::NeverBoot && bootHeld) {
        // Released: the firmware that was held back starts now.
        bootHeld = false;
        bootUntil = now;
    }
}

void ChassisEngine::clearFaults(TimePoint now)
{
    silent = false;
    const bool wasHeld = bootHeld;
    faults = Faults {};
    loader.clearFault();
    if (wasHeld) {
        bootHeld = false;
        bootUntil = now;
    }
}

QList<quint8> ChassisEngine::receivedCommands() const
{
    QList<quint8> commands;
    for (const ReceivedMessage &message : record) {
        if (message.kind == ReceivedMessage::Frame && message.intact)
            commands << message.command;
    }
    return commands;
}

} // namespace Sim
