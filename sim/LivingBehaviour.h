#pragma once

#include "ChassisSetup.h"
#include "SimulatedChassis.h"

#include <array>
#include <random>

namespace Sim {

// What makes a simulated chassis look alive: the signal levels as they read now (wandering around
// their configured centres when living is on), RDS and stereo coming and going, and the error
// masks with their latches. It works on the chassis' setup, which its owner keeps.
class LivingBehaviour
{
public:
    using ErrorMasks = SimulatedChassis::ErrorMasks;

    explicit LivingBehaviour(ChassisSetup &setup);
    LivingBehaviour(const LivingBehaviour &) = delete;
    LivingBehaviour &operator=(const LivingBehaviour &) = delete;

    // One level read: with living on, every level takes a random step first.
    QByteArray readLevels();
    // One radio status read: with living on, RDS and stereo may toggle first.
    void stepRadio();

    quint8 level(int slot) const { return levelNow[slot]; }
    void setLevel(int slot, quint8 raw);
    // Living off: levels are exactly what was configured.
    void resetLevels();
    void seed(quint32 seed) { random.seed(seed); }

    // What the chassis reports now: only a Vomar-R has RDS and stereo.
    bool rds(int slot) const;
    bool stereo(int slot) const;

    ErrorMasks currentErrors() const;
    ErrorMasks errors() const;
    // Latches what is wrong now; call after every change of levels, thresholds or failures.
    void updateLatches();
    void clearLatches();

private:
    void stepLevels();
    bool chance(double probability);

    ChassisSetup &setup;
    std::array<quint8, 16> levelNow {};
    quint16 latchedLow = 0;
    quint16 latchedNotResponding = 0;
    quint16 latchedPll = 0;
    std::mt19937 random;
};

} // namespace Sim
