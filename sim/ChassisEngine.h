#pragma once

#include "BootLoaderEngine.h"
#include "ChassisSetup.h"
#include "ReceivedMessage.h"
#include "SimulatedChassis.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <array>
#include <chrono>
#include <deque>
#include <optional>
#include <random>

namespace Sim {

struct FirmwareImage;

// The chassis itself, without I/O and without locks: bytes go in with the time they were read,
// reply bytes come out when they are due. Its owner serialises every call.
class ChassisEngine
{
public:
    using Clock = std::chrono::steady_clock;
    using TimePoint = Clock::time_point;
    using State = SimulatedChassis::State;
    using BootFault = SimulatedChassis::BootFault;
    using ErrorMasks = SimulatedChassis::ErrorMasks;

    ChassisEngine(const ChassisSetup &setup, TimePoint start);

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
    void setLiving(bool living);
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
    void forceConfigStatus(quint8 status, int replies);
    void setBootFault(BootFault fault, int block, int times, TimePoint now);
    void clearFaults(TimePoint now);

    QList<ReceivedMessage> received() const { return record; }
    int receivedCount() const { return int(record.size()); }
    QList<quint8> receivedCommands() const;
    void clearReceived() { record.clear(); }

private:
    struct Stored
    {
        std::array<quint32, 16> frequency {};
        std::array<quint8, 16> options {};
        std::array<bool, 16> diagnosticOff {};
        quint8 controlModule = 0;
    };

    struct Reply
    {
        quint8 command = 0;
        QByteArray data;
    };

    struct Faults
    {
        int drop = 0;
        int delayMs = 0;
        QByteArray noise;
        int noiseReplies = 0;
        int badChecksum = 0;
        int wrongCommand = 0;
        int wrongCount = 0;
        int forcedStatus = -1;
        int forcedReplies = 0;
    };

    struct Chunk
    {
        QByteArray bytes;
        TimePoint notBefore;
        int baud = 0; // 0: not paced
        int sent = 0;
        std::optional<TimePoint> start;
    };

    static bool validSlot(int slot) { return slot >= 0 && slot < 16; }
    int baud() const;
    qint64 msecsAt(TimePoint t) const;

    void processTimers(TimePoint now);
    void processFrames(TimePoint now);
    void processBootPackets(TimePoint now);
    std::optional<TimePoint> arrivalOf(int count) const;
    void consumeInput(int count);

    void handleFrame(quint8 command, const QByteArray &data, bool intact, TimePoint at);
    std::optional<Reply> answerTarsel(quint8 command, const QByteArray &data);
    std::optional<Reply> answerTarselX(quint8 command, const QByteArray &data);
    quint8 setModuleConfig(const QByteArray &data);
    quint8 saveConfigX(const QByteArray &data);
    quint8 saveConfigTarsel(const QByteArray &data);
    bool takeForcedStatus(quint8 *status);
    void sendReply(const Reply &reply, TimePoint at);
    void enqueue(const QByteArray &bytes, TimePoint notBefore);

    void enterBootLoader(TimePoint at);
    void deliver(const BootLoaderEngine::Answer &answer, TimePoint at);
    void startBooting(TimePoint at, bool flashed);
    void startApplication();

    ErrorMasks currentErrors() const;
    void updateLatches();
    void stepLevels();
    void stepRadio();
    bool chance(double probability);

    // The working state: slots, control module, identity and options.
    ChassisSetup setup;
    std::array<quint8, 16> levelNow {};
    Stored stored;
    quint16 latchedLow = 0;
    quint16 latchedNotResponding = 0;
    quint16 latchedPll = 0;
    std::mt19937 random;

    TimePoint startTime;
    State mode = State::Application;
    bool pluggedOut = false;
    bool silent = false;
    Faults faults;
    BootLoaderEngine loader;
    TimePoint bootUntil;
    bool bootHeld = false;
    int reboots = 0;

    QByteArray input;
    std::deque<TimePoint> inputArrival;
    TimePoint inputLineFreeAt;
    std::optional<TimePoint> inputWaitUntil;

    std::deque<Chunk> output;
    TimePoint outputLineFreeAt;

    QList<ReceivedMessage> record;
};

} // namespace Sim
