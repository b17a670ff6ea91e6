/*
 * Runs the simulated chassis as a state machine of application, boot loader and booting, without a
 * clock of its own: the caller passes the time in. Bytes enter through receive(), advance()
 * handles what has arrived by then, takeDueOutput() hands out what is due, and nextWake() tells
 * when to call again. Intact frames go to the protocol object and block packets to the loader;
 * their answers are queued on the line. Both sides share the setup, and a restart overwrites part
 * of it with the stored configuration.
 */
#include "ChassisEngine.h"

#include "FaultCount.h"
#include "FirmwareImage.h"
#include "Wire.h"

namespace Sim {

namespace {

using namespace std::chrono;

constexpr int ApplicationBaud = 19200;
constexpr int BootLoaderBaud = 38400;
// The boot loader speaks up this long after the restart reply left.
constexpr auto LoaderStart = milliseconds(20);
constexpr int SlotCount = 16;

} // namespace

// The protocol keeps references to this object's setup, stored configuration and living behaviour,
// so these must outlive it.
ChassisEngine::ChassisEngine(const ChassisSetup &initial, TimePoint start)
    : setup(initial)
    , living(setup)
    , protocol(setup, stored, living)
    , line(start)
    , startTime(start)
    , bootUntil(TimePoint::max())
{
    setup.controlModule &= 0x0F;
    // The initial settings count as saved, so the first restart brings them back and not zeros.
    for (int i = 0; i < SlotCount; ++i) {
        stored.frequency[i] = setup.slots[i].frequency;
        stored.options[i] = setup.slots[i].options;
        stored.diagnosticOff[i] = setup.slots[i].diagnosticOff;
    }
    stored.controlModule = setup.controlModule;
}

// ---------------------------------------------------------------------------------------------
// Line side

int ChassisEngine::baud() const
{
    // While booting, the line already has the application's speed.
    return mode == State::BootLoader ? BootLoaderBaud : ApplicationBaud;
}

int ChassisEngine::outputBaud() const
{
    // 0 stands for a line without pacing.
    return setup.pacing == Pacing::LineSpeed ? baud() : 0;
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
    line.receive(bytes, now, outputBaud());
}

// Timers run first, so that a boot that has ended by now lets the waiting input meet the running
// application. The wake-up time for incomplete input is dropped before parsing, which sets it anew
// if it is still needed.
void ChassisEngine::advance(TimePoint now)
{
    if (pluggedOut)
        return;
    processTimers(now);
    line.stopWaiting();
    if (mode != State::BootLoader)
        processFrames(now);
    // A restart command switches to the boot loader in the middle of the input.
    if (mode == State::BootLoader)
        processBootPackets(now);
    // A frame or block just handled counts its deadlines from its own arrival, so one of them may
    // already have passed.
    processTimers(now);
}

// Runs while booting too: such frames are consumed and recorded, but handleFrame() leaves them
// unanswered.
void ChassisEngine::processFrames(TimePoint now)
{
    while (!line.input().isEmpty() && mode != State::BootLoader) {
        // Only whole frames whose last byte has arrived are taken; the parser decides by the
        // length byte, never by a pause.
        const QByteArray &input = line.input();
        if (quint8(input.at(0)) == Wire::FrameStart && input.size() >= 2
            && quint8(input.at(1)) >= 2) {
            // The length byte leaves out two bytes of the frame: a length of 5 means 7 bytes in
            // all. Lengths below 2 are left to the parser.
            const int total = quint8(input.at(1)) + 2;
            if (input.size() < total)
                return;
            const TimePoint complete = *line.arrivalOf(total);
            // Paced bytes sit in the buffer before their arrival time, so having them all is not
            // enough; the line wakes the owner when the last one is due.
            if (complete > now) {
                line.waitFor(complete);
                return;
            }
        }
        // The parser shortens a copy, and the difference in size tells how many bytes to take from
        // the line. Bytes that form no frame are consumed the same way, without a reply.
        QByteArray rest = input;
        Wire::DecodedFrame frame;
        const Wire::Take take = Wire::takeFrame(rest, frame);
        if (take == Wire::Take::NeedMore)
            return;
        const TimePoint at = line.consume(input.size() - rest.size());
        if (take == Wire::Take::Frame)
            handleFrame(frame.command, frame.data, frame.intact, at);
    }
}

QByteArray ChassisEngine::takeDueOutput(TimePoint now)
{
    return line.takeDueOutput(now);
}

ChassisEngine::TimePoint ChassisEngine::nextWake() const
{
    TimePoint next = line.nextWake();
    if (mode == State::BootLoader)
        next = std::min(next, loader.deadline());
    // A boot that is held back has no end to wait for, so it must not cause a wake-up.
    if (mode == State::Booting && !bootHeld)
        next = std::min(next, bootUntil);
    return next;
}

void ChassisEngine::unplug()
{
    pluggedOut = true;
    line.clearInput();
    line.clearOutput();
}

void ChassisEngine::processTimers(TimePoint now)
{
    if (mode == State::BootLoader && now >= loader.deadline()) {
        // Nobody sends blocks: the boot loader gives up and starts the firmware it has, unless
        // that firmware is half overwritten.
        if (setup.boot.holdsPartialTransfer && loader.holdsPartialFirmware())
            deliver(loader.askAgain(setup.boot, now), now);
        else
            startBooting(now, false);
    }
    if (mode == State::Booting && !bootHeld && now >= bootUntil)
        startApplication();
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
    // Recorded before the checks below, so damaged frames and those left unanswered show up as
    // well.
    record << message;
    if (!intact || silent || mode != State::Application)
        return;
    // A refusal is possible only once a transfer has completed, and it gives no reply at all.
    // Passing the fault's own block makes the block comparison hold, since this fault concerns no
    // particular block.
    if (setup.model == Model::TarselX && command == Wire::Command::Reboot && loader.flashCount() > 0
        && loader.fires(BootFault::RestartRefused, loader.faultBlock()))
        return;
    // Brought up to date before the answer, so that an error reply includes what has changed since
    // the last request.
    living.updateLatches();
    const std::optional<ApplicationProtocol::Reply> reply = protocol.answer(command, data);
    if (!reply)
        return;
    sendReply(*reply, at);
    // Comes after the reply is queued, because the switch changes the line speed the reply is
    // paced with. The restart happens even when a fault swallowed the reply.
    if (setup.model == Model::TarselX && command == Wire::Command::Reboot)
        enterBootLoader(at);
}

void ChassisEngine::sendReply(const ApplicationProtocol::Reply &reply, TimePoint at)
{
    // A dropped reply returns at once, so it uses up none of the other faults' turns.
    if (fires(faults.drop))
        return;
    quint8 command = reply.command;
    QByteArray data = reply.data;
    // The command and count faults change the content before it is framed, so the frame is built
    // around the altered content; the checksum is damaged only afterwards.
    if (fires(faults.wrongCommand))
        command ^= 0x40;
    if (fires(faults.wrongCount))
        data.append(char(0));
    QByteArray bytes = Wire::frame(command, data);
    // Adding one always gives a different byte, as 0xFF wraps to 0x00.
    if (fires(faults.badChecksum))
        bytes[bytes.size() - 1] = char(quint8(bytes.at(bytes.size() - 1)) + 1);
    if (!faults.noise.isEmpty() && fires(faults.noiseReplies))
        bytes.prepend(faults.noise);
    line.send(bytes, at + milliseconds(faults.delayMs), outputBaud());
}

// ---------------------------------------------------------------------------------------------
// Boot loader

void ChassisEngine::enterBootLoader(TimePoint at)
{
    ++reboots;
    mode = State::BootLoader;
    // The restart reply leaves at 19200 baud first; the loader then speaks at 38400.
    const TimePoint first = at + milliseconds(faults.delayMs) + LoaderStart;
    // With a request at 1000 ms and a reply delay of 50 ms, the loader first speaks at 1070 ms.
    deliver(loader.start(setup.boot, first), first);
}

// Bytes in both directions are lost. With a half-written firmware to hold on to, the loader comes
// up again and asks from block 0 after the boot time; otherwise the old firmware boots.
void ChassisEngine::powerCycle(TimePoint now)
{
    line.clearInput();
    line.clearOutput();
    line.stopWaiting();
    if (setup.boot.holdsPartialTransfer && loader.holdsPartialFirmware()) {
        mode = State::BootLoader;
        const TimePoint first = now + milliseconds(setup.boot.bootTimeMs);
        deliver(loader.start(setup.boot, first), first);
    } else {
        // Passing false also releases a boot that NeverBoot held back, since only a freshly
        // flashed firmware can be held.
        startBooting(now, false);
    }
}

// The packets are queued before the boot begins. startBooting() clears the input alone, so the
// last acknowledgement still goes out.
void ChassisEngine::deliver(const BootLoaderEngine::Answer &answer, TimePoint at)
{
    for (const QByteArray &packet : answer.packets)
        line.send(packet, at, outputBaud());
    if (answer.next != BootLoaderEngine::Next::Listen)
        startBooting(at, answer.next == BootLoaderEngine::Next::BootNew);
}

void ChassisEngine::processBootPackets(TimePoint now)
{
    const int total = BootLoaderEngine::packetSize(setup.boot);
    while (!line.input().isEmpty() && mode == State::BootLoader) {
        const QByteArray &input = line.input();
        // Resynchronise on the start byte and the block packet type.
        if (quint8(input.at(0)) != Wire::BootStart) {
            line.consume(1);
            continue;
        }
        if (input.size() < 2)
            return;
        if (quint8(input.at(1)) != Wire::BlockPacketType) {
            // Only one byte is dropped, because the next one may itself be the start of a packet.
            line.consume(1);
            continue;
        }
        if (input.size() < total)
            return;
        const TimePoint complete = *line.arrivalOf(total);
        if (complete > now) {
            line.waitFor(complete);
            return;
        }
        // Copied before the line gives the bytes up, since input refers to the line's own buffer.
        const QByteArray packet = input.left(total);
        line.consume(total);
        ReceivedMessage message;
        // The arrival time is passed, not the present one, so a late call to advance() does not
        // shift the loader's answers.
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
    // The fault is asked only after a flash, so an ordinary boot does not use up one of its turns.
    bootHeld = flashed && loader.fires(BootFault::NeverBoot, loader.faultBlock());
    bootUntil = at + milliseconds(setup.boot.bootTimeMs);
    // The firmware it was sent names its version; blocks without the mark start the version the
    // loader was told to expect.
    if (flashed)
        setup.firmwareVersion
            = loader.sentVersion() ? loader.sentVersion() : setup.boot.newFirmwareVersion;
    // Left-over block packet bytes must not reach the frame parser of the application.
    line.clearInput();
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
    living.clearLatches();
}

void ChassisEngine::expectFirmware(const FirmwareImage &image)
{
    // Block count and size must match the image that will be sent: the loader cuts packets by the
    // size and ends the transfer by the count.
    setup.boot.blockCount = image.blockCount();
    setup.boot.blockSize = image.blockSize;
    setup.boot.newFirmwareVersion = image.version();
}

// ---------------------------------------------------------------------------------------------
// Control side

SimulatedChassis::State ChassisEngine::state() const
{
    // Unplugging overrides the mode, which is kept underneath.
    return pluggedOut ? State::Unplugged : mode;
}

// Writes the setup and the stored configuration, so the slot survives a restart as if it had been
// saved. An invalid slot number is ignored, as in the other setters.
void ChassisEngine::setSlot(int slot, const SlotSetup &value)
{
    if (!validSlot(slot))
        return;
    setup.slots[slot] = value;
    stored.frequency[slot] = value.frequency;
    stored.options[slot] = value.options;
    stored.diagnosticOff[slot] = value.diagnosticOff;
    living.setLevel(slot, value.signalLevel);
}

SlotSetup ChassisEngine::slot(int slot) const
{
    return validSlot(slot) ? setup.slots[slot] : SlotSetup {};
}

SlotSetup ChassisEngine::storedSlot(int slot) const
{
    if (!validSlot(slot))
        return {};
    // What has no stored copy, such as the module type and the threshold, comes from the working
    // setup.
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
    return protocol.configBytes();
}

void ChassisEngine::setSignalLevel(int slot, quint8 raw)
{
    if (!validSlot(slot))
        return;
    setup.slots[slot].signalLevel = raw;
    // The configured level and the one the living behaviour reports are held apart, so both have
    // to be set; signalLevel() reads the latter.
    living.setLevel(slot, raw);
}

quint8 ChassisEngine::signalLevel(int slot) const
{
    return validSlot(slot) ? living.level(slot) : 0;
}

void ChassisEngine::setThreshold(int slot, quint8 raw)
{
    if (!validSlot(slot))
        return;
    setup.slots[slot].threshold = raw;
    // Updated at once, so that an error caused by the change is latched even if it is gone before
    // the next request. The two error setters below do the same.
    living.updateLatches();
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
    living.updateLatches();
}

void ChassisEngine::setPllFailure(int slot, bool on)
{
    if (!validSlot(slot))
        return;
    setup.slots[slot].pllFailure = on;
    living.updateLatches();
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
    // Asks the living behaviour and not the configured flag, so the result agrees with the radio
    // status reply.
    return validSlot(slot) && living.rds(slot);
}

bool ChassisEngine::stereo(int slot) const
{
    return validSlot(slot) && living.stereo(slot);
}

ChassisEngine::ErrorMasks ChassisEngine::errors() const
{
    return living.errors();
}

void ChassisEngine::clearLatchedErrors()
{
    living.clearLatches();
}

void ChassisEngine::setHardwareId(quint16 model, quint8 revision, quint8 variant)
{
    setup.hardwareModel = model;
    setup.hardwareRevision = revision;
    setup.hardwareVariant = variant;
}

void ChassisEngine::setLiving(bool on)
{
    setup.living = on;
    if (on)
        return;
    // Without life the chassis reports exactly what was configured.
    living.resetLevels();
}

void ChassisEngine::setSeed(quint32 seed)
{
    setup.seed = seed;
    living.seed(seed);
}

void ChassisEngine::setNoise(const QByteArray &bytes, int replies)
{
    faults.noise = bytes;
    // Without bytes there is nothing to put before a reply, so the count is zeroed too.
    faults.noiseReplies = bytes.isEmpty() ? 0 : replies;
}

void ChassisEngine::setBootFault(BootFault fault, int block, int times, TimePoint now)
{
    loader.setFault(fault, block, times);
    if (fault != BootFault::NeverBoot && bootHeld) {
        // Released: the firmware that was held back starts now.
        bootHeld = false;
        // Due immediately, but the application starts only when the next advance() runs the
        // timers.
        bootUntil = now;
    }
}

void ChassisEngine::clearFaults(TimePoint now)
{
    silent = false;
    // Resetting the faults does not release a held boot by itself: bootHeld was set when the boot
    // began and has to be ended here.
    const bool wasHeld = bootHeld;
    faults = ReplyFaults {};
    protocol.clearForcedStatus();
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
        // Block packets are recorded in the same list and are left out, as are damaged frames; the
        // order of arrival is kept.
        if (message.kind == ReceivedMessage::Frame && message.intact)
            commands << message.command;
    }
    return commands;
}

} // namespace Sim
