#pragma once

#include "ApplicationProtocol.h"
#include "BootLoaderEngine.h"
#include "ChassisSetup.h"
#include "LineTiming.h"
#include "LivingBehaviour.h"
#include "ReceivedMessage.h"
#include "SimulatedChassis.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <chrono>

namespace Sim {

struct FirmwareImage;

// The chassis itself, without I/O and without locks: bytes go in with the time they were read,
// reply bytes come out when they are due. Its owner serialises every call. It runs the chassis'
// states (firmware, boot loader, booting), frames what arrives on the line, puts the faults on
// replies, and is the control side; the line timing, the application protocol and the living
// behaviour are classes of their own.
class ChassisEngine
{
public:
    using Clock = std::chrono::steady_clock;
    using TimePoint = Clock::time_point;
    using State = SimulatedChassis::State;
    using BootFault = SimulatedChassis::BootFault;
    using ErrorMasks = SimulatedChassis::ErrorMasks;

    ChassisEngine(const ChassisSetup &setup, TimePoint start);
    ChassisEngine(const ChassisEngine &) = delete;
    ChassisEngine &operator=(const ChassisEngine &) = delete;

    // ---- Line side ----
    void receive(const QByteArray &bytes, TimePoint now);
    // Handles the requests complete by `now` and the timers that expired.
    void advance(TimePoint now);
    // The output bytes whose time has come.
    QByteArray takeDueOutput(TimePoint now);
    // The next moment advance() or takeDueOutput() has something to do (TimePoint::max(): none).
    TimePoint nextWake() const;
    // Cable pulled: nothing goes in or out any more.
    void unplug();
    // Power off and on: what was on the line is gone; the chassis starts its firmware, or its boot
    // loader when a transfer was cut off.
    void powerCycle(TimePoint now);

    // ---- Control side (see SimulatedChassis) ----
    Model model() const { return setup.model; }
    State state() const;
    void setSlot(int slot, const SlotSetup &setup);
    SlotSetup slot(int slot) const;
    SlotSetup storedSlot(int slot) const;
    void setControlModule(int slot);
    int controlModule() const { return setup.controlModule; }
    int storedControlModule() const { return stored.controlModule; }
    QByteArray configBytes() const;
    void setSignalLevel(int slot, quint8 raw);
    quint8 signalLevel(int slot) const;
    void setThreshold(int slot, quint8 raw);
    quint8 threshold(int slot) const;
    void setNotResponding(int slot, bool on);
    void setPllFailure(int slot, bool on);
    void setSlotFailure(int slot, bool on);
    void setModuleReplaced(int slot, bool on);
    void freezeWordErrors(int slot, bool on) { protocol.freezeWordErrors(slot, on); }
    ErrorMasks errors() const;
    void clearLatchedErrors();
    void setRds(int slot, bool on);
    void setStereo(int slot, bool on);
    bool rds(int slot) const;
    bool stereo(int slot) const;
    void setSerialNumber(quint32 value) { setup.serialNumber = value; }
    quint32 serialNumber() const { return setup.serialNumber; }
    void setFirmwareVersion(quint16 value) { setup.firmwareVersion = value; }
    quint16 firmwareVersion() const { return setup.firmwareVersion; }
    void setHardwareId(quint16 model, quint8 revision, quint8 variant);
    void setLiving(bool on);
    bool isLiving() const { return setup.living; }
    void setSeed(quint32 seed);
    void setPacing(Pacing pacing) { setup.pacing = pacing; }
    Pacing pacing() const { return setup.pacing; }
    void setBootSetup(const BootSetup &boot) { setup.boot = boot; }
    BootSetup bootSetup() const { return setup.boot; }
    void expectFirmware(const FirmwareImage &image);
    int blocksAccepted() const { return loader.blocksAccepted(); }
    int flashCount() const { return loader.flashCount(); }
    int rebootCount() const { return reboots; }

    void setSilent(bool on) { silent = on; }
    bool isSilent() const { return silent; }
    void dropReplies(int count) { faults.drop = count; }
    void setReplyDelay(int msecs) { faults.delayMs = qMax(0, msecs); }
    void setNoise(const QByteArray &bytes, int replies);
    void corruptChecksums(int replies) { faults.badChecksum = replies; }
    void wrongCommandBytes(int replies) { faults.wrongCommand = replies; }
    void wrongDataCounts(int replies) { faults.wrongCount = replies; }
    void forceConfigStatus(quint8 status, int replies)
    {
        protocol.forceConfigStatus(status, replies);
    }
    void setBootFault(BootFault fault, int block, int times, TimePoint now);
    void clearFaults(TimePoint now);

    QList<ReceivedMessage> received() const { return record; }
    int receivedCount() const { return int(record.size()); }
    QList<quint8> receivedCommands() const;
    void clearReceived() { record.clear(); }

private:
    struct ReplyFaults
    {
        int drop = 0;
        int delayMs = 0;
        QByteArray noise;
        int noiseReplies = 0;
        int badChecksum = 0;
        int wrongCommand = 0;
        int wrongCount = 0;
    };

    static bool validSlot(int slot) { return slot >= 0 && slot < 16; }
    int baud() const;
    int outputBaud() const;
    qint64 msecsAt(TimePoint t) const;

    void processTimers(TimePoint now);
    void processFrames(TimePoint now);
    void processBootPackets(TimePoint now);

    void handleFrame(quint8 command, const QByteArray &data, bool intact, TimePoint at);
    void sendReply(const ApplicationProtocol::Reply &reply, TimePoint at);

    void enterBootLoader(TimePoint at);
    void deliver(const BootLoaderEngine::Answer &answer, TimePoint at);
    void startBooting(TimePoint at, bool flashed);
    void startApplication();

    // The working state: slots, control module, identity and options.
    ChassisSetup setup;
    StoredConfiguration stored;
    LivingBehaviour living;
    ApplicationProtocol protocol;
    LineTiming line;

    TimePoint startTime;
    State mode = State::Application;
    bool pluggedOut = false;
    bool silent = false;
    ReplyFaults faults;
    BootLoaderEngine loader;
    TimePoint bootUntil;
    bool bootHeld = false;
    int reboots = 0;

    QList<ReceivedMessage> record;
};

} // namespace Sim
