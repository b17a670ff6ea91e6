#pragma once

#include <QtCore/QtGlobal>
#include <array>

namespace Sim {

enum class Model { Tarsel, TarselX };

// Output and request reading at the real line speed (10 bits per byte, 19200 baud for the
// application protocol, 38400 for the boot loader), or as fast as the pseudo-terminal goes.
enum class Pacing { Off, LineSpeed };

// Module type codes as the chassis reports them in bits 20-23 of a slot word.
namespace ModuleType {
constexpr quint8 Empty = 0;
constexpr quint8 Vomar = 1;
constexpr quint8 VomarX = 2;
constexpr quint8 VomarR = 3;
} // namespace ModuleType

// Option bits of a slot's option byte. Volume and the two standards are settings; RDS, stereo and
// PLL failure are reported by the module (the chassis owns them and ignores them in requests).
namespace Option {
constexpr quint8 VideoBG = 0x01; // Vomar-X: video standard BG (clear: DK)
constexpr quint8 SoundA2 = 0x02; // Vomar-X: sound standard A2 (clear: NICAM)
constexpr quint8 VolumeMask = 0x0F; // Vomar-R: volume 0-15
constexpr quint8 Rds = 0x10; // Vomar-R
constexpr quint8 Stereo = 0x20; // Vomar-R
constexpr quint8 PllFailure = 0x80;
} // namespace Option

// What sits in one slot and how it is set up. The chassis keeps one of these per slot for its
// working configuration and one for its stored configuration.
struct SlotSetup
{
    quint8 type = ModuleType::Empty; // 0-15; 4-15 are modules the program does not know
    quint32 frequency = 0; // kHz, 20 bits on the wire
    quint8 options = 0; // Option bits (settings part: volume, standards)
    bool diagnosticOff = false;
    quint8 signalLevel = 0; // raw level byte; with a living chassis the centre of its drift
    quint8 threshold = 0; // raw threshold byte (Tarsel-X)

    // Faults of the module, reported until switched off. Low signal is not set here: it follows
    // from the level falling under the threshold.
    bool notResponding = false;
    bool pllFailure = false;
    bool slotFailure = false;
    bool moduleReplaced = false;

    // Radio indications of a Vomar-R; a living chassis lets them come and go from here.
    bool rds = false;
    bool stereo = false;

    bool isPresent() const { return type != ModuleType::Empty; }

    static SlotSetup empty() { return {}; }
    static SlotSetup vomar(quint32 frequencyKHz, quint8 level = 3);
    static SlotSetup vomarX(quint32 frequencyKHz, quint8 level = 70, quint8 threshold = 60);
    static SlotSetup vomarR(quint32 frequencyKHz, quint8 volume = 8, quint8 level = 65,
                            quint8 threshold = 49);
};

// The boot loader's view of the firmware it will receive: it requests blocks 0 to blockCount - 1
// of blockSize bytes each, and after the last one boots with newFirmwareVersion.
struct BootSetup
{
    int blockCount = 16;
    int blockSize = 264;
    quint16 newFirmwareVersion = 0x1300;
    // After flashing (and after a restart) the chassis is silent this long before it answers.
    int bootTimeMs = 1000;
    // The boot loader waits this long after each packet it sends for a block; then it gives up
    // and starts the firmware it has (unchanged unless the transfer completed). This is how the
    // chassis comes back after the second restart of an update, when nobody sends blocks.
    int loaderWaitMs = 500;
    // Once a block has been written the old firmware is gone: the loader no longer gives up but
    // asks again for the block that is due, every loaderWaitMs, and a power cycle brings it back
    // to the loader, until a transfer completes. Off: it starts the old firmware as above.
    bool holdsPartialTransfer = false;
};

// Everything a chassis starts with. demo() fills the sixteen slots with a plausible mix.
struct ChassisSetup
{
    Model model = Model::TarselX;
    quint32 serialNumber = 1001; // a Tarsel reports only the low 16 bits
    quint16 firmwareVersion = 0x1203; // Tarsel-X; four 4-bit parts, 0x1203 reads 1.2.0.3
    quint16 hardwareModel = 5; // Tarsel-X identity: model 5, revision 1, variant 0
    quint8 hardwareRevision = 1;
    quint8 hardwareVariant = 0;
    quint8 controlModule = 0; // slot 0-15
    std::array<SlotSetup, 16> slots {};

    // Level drift and RDS/stereo coming and going. Off: levels and indications are exactly what
    // was configured. On: each level read moves every level one random step (within a few units of
    // its configured centre, now and then dipping under the threshold) and each radio status read
    // may toggle RDS and stereo; the sequence is fixed by `seed` and the order of requests.
    bool living = false;
    quint32 seed = 1;
    Pacing pacing = Pacing::Off;
    BootSetup boot;

    // All sixteen slots empty.
    static ChassisSetup blank(Model model);
    // The demo population: Vomar, Vomar-X and Vomar-R modules and empty slots (a Tarsel holds
    // only Vomar modules), living on.
    static ChassisSetup demo(Model model);
};

} // namespace Sim
