/*
 * Plays the changing side of a chassis: signal levels, radio flags and error latches. Levels
 * wander in levelNow while the setup keeps their centres; the radio flags are toggled in the setup
 * itself. currentErrors derives the faults from both, and updateLatches adds them to masks that
 * stay set until clearLatches. Random choices draw from one generator, so the sequence depends on
 * the seed and on the order of the calls.
 */
#include "LivingBehaviour.h"

#include <algorithm>

namespace Sim {

namespace {

constexpr int SlotCount = 16;
// How far a level wanders from its centre, and how often things change.
constexpr int DriftRange = 3;
// The chances are per slot and per step: this one comes up about once in seven level reads.
constexpr double VomarStepChance = 0.15;
constexpr double DipChance = 0.01;
// Rolled separately for RDS and for stereo.
constexpr double RadioToggleChance = 0.03;

} // namespace

// Keeps a reference, so the setup must outlive this object. Levels are filled in before latching
// because the low-signal check reads them.
LivingBehaviour::LivingBehaviour(ChassisSetup &chassis)
    : setup(chassis)
    , random(chassis.seed)
{
    for (int i = 0; i < SlotCount; ++i)
        levelNow[i] = setup.slots[i].signalLevel;
    updateLatches();
}

QByteArray LivingBehaviour::readLevels()
{
    if (setup.living)
        stepLevels();
    QByteArray bytes;
    for (int i = 0; i < SlotCount; ++i)
        bytes.append(char(levelNow[i]));
    return bytes;
}

// `slot` must be 0 to 15; it is not checked. With living on, the next step of a Vomar-X or Vomar-R
// in a Tarsel-X pulls the level back to within DriftRange of its centre, unless it dips.
void LivingBehaviour::setLevel(int slot, quint8 raw)
{
    levelNow[slot] = raw;
    updateLatches();
}

void LivingBehaviour::resetLevels()
{
    for (int i = 0; i < SlotCount; ++i)
        levelNow[i] = setup.slots[i].signalLevel;
    updateLatches();
}

bool LivingBehaviour::rds(int slot) const
{
    return setup.slots[slot].type == ModuleType::VomarR && setup.slots[slot].rds;
}

bool LivingBehaviour::stereo(int slot) const
{
    return setup.slots[slot].type == ModuleType::VomarR && setup.slots[slot].stereo;
}

LivingBehaviour::ErrorMasks LivingBehaviour::currentErrors() const
{
    ErrorMasks masks;
    for (int i = 0; i < SlotCount; ++i) {
        const SlotSetup &slot = setup.slots[i];
        const quint16 bit = quint16(1u << i);
        const bool levelled = slot.type >= ModuleType::Vomar && slot.type <= ModuleType::VomarR;
        // Both sides are compared as signed bytes, so a level of 200 counts as -56. A level equal
        // to the threshold is not low.
        if (levelled && !slot.diagnosticOff && qint8(levelNow[i]) < qint8(slot.threshold))
            masks.lowSignal |= bit;
        if (slot.notResponding)
            masks.notResponding |= bit;
        if (slot.pllFailure)
            masks.pllFailure |= bit;
    }
    return masks;
}

LivingBehaviour::ErrorMasks LivingBehaviour::errors() const
{
    ErrorMasks masks = currentErrors();
    // What is wrong now is included even if updateLatches has not run since it changed.
    masks.latchedLowSignal = latchedLow | masks.lowSignal;
    masks.latchedNotResponding = latchedNotResponding | masks.notResponding;
    masks.latchedPllFailure = latchedPll | masks.pllFailure;
    return masks;
}

void LivingBehaviour::updateLatches()
{
    const ErrorMasks masks = currentErrors();
    latchedLow |= masks.lowSignal;
    latchedNotResponding |= masks.notResponding;
    latchedPll |= masks.pllFailure;
}

void LivingBehaviour::clearLatches()
{
    latchedLow = latchedNotResponding = latchedPll = 0;
    // A fault that still exists is latched again at once; only past ones disappear.
    updateLatches();
}

bool LivingBehaviour::chance(double probability)
{
    return std::uniform_real_distribution<double>(0.0, 1.0)(random) < probability;
}

void LivingBehaviour::stepLevels()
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
            // Falls just below the threshold to raise a low-signal error: a threshold of 45 gives
            // 42. The next step normally brings it back, since the drift is clamped around the
            // centre.
            levelNow[i] = quint8(std::max(0, int(slot.threshold) - 3));
            continue;
        }
        const int offset
            = std::clamp(int(qint8(levelNow[i])) - centre + step(random), -DriftRange, DriftRange);
        // The limit of 127 keeps the level from turning negative when read as a signed byte.
        levelNow[i] = quint8(std::clamp(centre + offset, 0, 127));
    }
    updateLatches();
}

void LivingBehaviour::stepRadio()
{
    if (!setup.living)
        return;
    for (SlotSetup &slot : setup.slots) {
        if (slot.type != ModuleType::VomarR)
            continue;
        // No latch update is needed here, since neither flag enters the error masks.
        if (chance(RadioToggleChance))
            slot.rds = !slot.rds;
        if (chance(RadioToggleChance))
            slot.stereo = !slot.stereo;
    }
}

} // namespace Sim
