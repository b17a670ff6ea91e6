#pragma once

#include "ChassisSetup.h"
#include "ReceivedMessage.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <chrono>
#include <memory>

namespace Sim {

class ChassisThread;

// A Tarsel or Tarsel-X chassis on a pseudo-terminal. The constructor opens the pseudo-terminal and
// starts the chassis on a thread of its own; the program opens slavePath() as its serial port.
// There is no event loop requirement on any thread and no blocking beyond opening the terminal.
//
// Every member function is thread-safe and may be called from any thread while the chassis runs;
// changes take effect from the next request the chassis reads. Slot numbers are 0-15; calls with
// other slot numbers are ignored (readers return an empty slot / 0).
//
// The chassis side of the protocol:
// - Tarsel: identify (2-byte serial number), read configuration (65 bytes), read signal levels,
//   save configuration (65 bytes, answered by a frame without data whose command byte is the
//   status: 0 stored, 5 corruption).
// - Tarsel-X: identify (10 bytes: serial number, firmware version, model 5 revision 1 variant 0),
//   read configuration (81 bytes), read errors (12 bytes), read thresholds, read signal levels,
//   read radio status (8 bytes), clear latched errors, set module configuration, set control
//   module, set thresholds, save configuration (each answered with a status byte) and restart into
//   the boot loader.
// Frames it does not understand (unknown command, a command of the other model, wrong data count,
// bad checksum) get no answer.
//
// Configuration checks (Tarsel-X): a module setting or a save whose slot holds a different module
// type than the request names, whose type is not one the chassis knows (4-15), or whose frequency
// is outside the module type's range (Vomar and Vomar-X 48000-862000 kHz, Vomar-R 62000-74000 or
// 76000-108000 kHz) is refused with status 2 and changes nothing; a slot number above 15 gets
// status 1. Empty slots accept any frequency. State bits, PLL failure, RDS and stereo in a request
// are ignored: the chassis reports its own.
//
// Working and stored configuration: settings change the working configuration; a save copies it
// (control module included) to the stored one; a restart brings the stored one back. Thresholds
// take effect and persist at once.
//
// Errors (Tarsel-X): a present module with diagnostics on has a low signal while its level is
// under its threshold; not responding and PLL failure come from the control calls below. Every
// current error is also latched, and a latched error stays until the program clears the latched
// errors (or the chassis restarts), even when it is no longer current.
//
// Boot loader: after the restart command the chassis answers, then sends boot loader packets (12
// bytes, 0x55, CRC) at 38400 baud: it requests blocks 0 to N - 1 in turn (kind 2), checks each
// block packet's CRC, index and size code and acknowledges it (kind 1 with the index); a damaged
// block is requested again. After the last block it boots: silent for bootTimeMs, then the
// application protocol again with the version the firmware it was sent names (block 0 of a
// FirmwareImage::generate file carries it); blocks without that mark boot the version expected
// (BootSetup::newFirmwareVersion; expectFirmware takes the greatest of the file's version entries
// and 0x1000, as the program reads it). When no block arrives within
// loaderWaitMs of its last packet, it boots the firmware it has: the old one unless the transfer
// completed. With BootSetup::holdsPartialTransfer, once a block has been written the old firmware
// is gone: until a transfer completes the loader asks again for the block that is due every
// loaderWaitMs, and a power cycle brings it back to the loader (asking for block 0 after
// bootTimeMs). A restart brings the stored
// configuration back and clears the latched errors.
class SimulatedChassis
{
public:
    enum class State {
        Application, // answering the application protocol (unless silent)
        BootLoader, // speaking the boot loader protocol
        Booting, // silent while (re)starting
        Unplugged, // the pseudo-terminal is closed for good
    };

    // Boot loader faults. `block` names the block index the fault acts on; `times` how often it
    // fires (-1: every time until cleared).
    enum class BootFault {
        None,
        Abort, // answers block `block` with an abort packet (kind 4) instead of acknowledging it
        BadCrc, // sends a copy with a broken CRC before each packet about block `block`
        WrongAckIndex, // acknowledges block `block` with index `block` + 1
        RequestPastEnd, // after accepting block `block`, requests block N (past the end)
        NeverBoot, // after the last block stays silent (until the fault is cleared)
        NoRequest, // leaves out the request for block `block` (0: silent after the restart)
        RestartRefused, // once a transfer completed, leaves restart commands unanswered
    };

    // Six error masks as the chassis reports them (bit i = slot i).
    struct ErrorMasks
    {
        quint16 lowSignal = 0;
        quint16 notResponding = 0;
        quint16 pllFailure = 0;
        quint16 latchedLowSignal = 0;
        quint16 latchedNotResponding = 0;
        quint16 latchedPllFailure = 0;
    };

    // A chassis of that model with the demo population (living on).
    explicit SimulatedChassis(Model model);
    explicit SimulatedChassis(const ChassisSetup &setup);
    ~SimulatedChassis();

    SimulatedChassis(const SimulatedChassis &) = delete;
    SimulatedChassis &operator=(const SimulatedChassis &) = delete;

    // False when the pseudo-terminal could not be opened; errorString() says why.
    bool isValid() const;
    QString errorString() const;
    // The path the program opens, for example /dev/pts/7.
    QString slavePath() const;
    Model model() const;
    State state() const;

    // ---- Configuration and readings -------------------------------------------------------

    // Installs a module (or an empty slot) with its settings in both the working and the stored
    // configuration, as if set up and saved at the chassis.
    void setSlot(int slot, const SlotSetup &setup);
    SlotSetup slot(int slot) const; // working configuration
    SlotSetup storedSlot(int slot) const;
    void setControlModule(int slot); // working and stored
    int controlModule() const; // working
    int storedControlModule() const;
    // The configuration as the chassis reports it now: 81 bytes (sixteen 5-byte slot records and
    // the control module byte) for a Tarsel-X, the 65-byte layout for a Tarsel.
    QByteArray configBytes() const;

    // Sets the configured level (the centre of the drift when living).
    void setSignalLevel(int slot, quint8 raw);
    // The level the chassis reports now (with drift when living).
    quint8 signalLevel(int slot) const;
    void setThreshold(int slot, quint8 raw);
    quint8 threshold(int slot) const;

    void setNotResponding(int slot, bool on);
    void setPllFailure(int slot, bool on);
    void setSlotFailure(int slot, bool on);
    void setModuleReplaced(int slot, bool on);
    // While on, the slot's configuration word keeps the error flags it reports now, whatever the
    // error reply says later (the words and the error reply of a Tarsel-X may disagree).
    void freezeWordErrors(int slot, bool on);
    ErrorMasks errors() const;
    void clearLatchedErrors();

    // Radio indications of a Vomar-R (with a living chassis the starting point of their changes).
    void setRds(int slot, bool on);
    void setStereo(int slot, bool on);
    bool rds(int slot) const; // what the chassis reports now
    bool stereo(int slot) const;

    void setSerialNumber(quint32 serialNumber);
    quint32 serialNumber() const;
    void setFirmwareVersion(quint16 version);
    quint16 firmwareVersion() const;
    void setHardwareId(quint16 model, quint8 revision, quint8 variant);

    void setLiving(bool living);
    bool isLiving() const;
    // Restarts the random sequence of the living behaviour.
    void setSeed(quint32 seed);

    void setPacing(Pacing pacing);
    Pacing pacing() const;

    // ---- Boot loader ------------------------------------------------------------------------

    void setBootSetup(const BootSetup &setup);
    BootSetup bootSetup() const;
    // Takes block count, block size and new firmware version from a ".bsk" firmware file. Returns
    // false with a message (file and reason) when the file is not a valid firmware file.
    bool expectFirmware(const QString &path, QString *error = nullptr);
    // Blocks accepted since the chassis started; completed transfers; restarts.
    int blocksAccepted() const;
    int flashCount() const;
    int rebootCount() const;

    // ---- Fault switches (all take effect from the next request) ------------------------------

    // Silent: reads and records requests but answers nothing, as if unplugged, until switched off.
    void setSilent(bool silent);
    bool isSilent() const;
    // The next `count` replies are not sent (the commands still take effect).
    void dropReplies(int count);
    // Every reply is sent this much later than the request arrived.
    void setReplyDelay(int msecs);
    // These bytes go out before each of the next `replies` replies (-1: every reply until cleared
    // with an empty array). Bytes other than 0xA5 are skipped by the program's frame reader.
    void setNoise(const QByteArray &bytes, int replies = -1);
    // The next `replies` replies carry a wrong checksum / a wrong command byte / one data byte too
    // many (with a correct checksum). -1: until clearFaults().
    void corruptChecksums(int replies = 1);
    void wrongCommandBytes(int replies = 1);
    void wrongDataCounts(int replies = 1);
    // The next `replies` configuration exchanges (set module configuration, set control module,
    // set thresholds, save) are answered with this status and change nothing (-1: until
    // clearFaults()). Status 0 lets them through to the usual checks. For a Tarsel the status is
    // the save reply's command byte.
    void forceConfigStatus(quint8 status, int replies = 1);
    void setBootFault(BootFault fault, int block = 0, int times = -1);
    // Cable pulled: closes the pseudo-terminal for good; the program's port reports an error.
    void unplug();
    // Power switched off and on again (the pseudo-terminal stays).
    void powerCycle();
    bool isUnplugged() const;
    // Switches every fault above off (not unplug).
    void clearFaults();

    // ---- Record of what the program sent ------------------------------------------------------

    QList<ReceivedMessage> received() const;
    int receivedCount() const;
    // Command bytes of the intact frames received, in order.
    QList<quint8> receivedCommands() const;
    void clearReceived();

    // ---- Line activity, for timing measurements ------------------------------------------------

    // When the chassis last read bytes from the line (the moment its pacing of them counts from)
    // and when it last handed bytes to it (just before the write), on the steady clock; zero
    // before the first.
    struct LineTimes
    {
        std::chrono::steady_clock::time_point lastInput;
        std::chrono::steady_clock::time_point lastOutput;
    };
    LineTimes lineTimes() const;

private:
    std::unique_ptr<ChassisThread> d;
};

} // namespace Sim
