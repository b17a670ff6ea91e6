#include "ChassisSetup.h"

namespace Sim {

SlotSetup SlotSetup::vomar(quint32 frequencyKHz, quint8 level)
{
    SlotSetup slot;
    slot.type = ModuleType::Vomar;
    slot.frequency = frequencyKHz;
    slot.signalLevel = level;
    slot.threshold = 1; // threshold index 3 of a Vomar
    return slot;
}

SlotSetup SlotSetup::vomarX(quint32 frequencyKHz, quint8 level, quint8 threshold)
{
    SlotSetup slot;
    slot.type = ModuleType::VomarX;
    slot.frequency = frequencyKHz;
    slot.signalLevel = level;
    slot.threshold = threshold;
    return slot;
}

SlotSetup SlotSetup::vomarR(quint32 frequencyKHz, quint8 volume, quint8 level, quint8 threshold)
{
    SlotSetup slot;
    slot.type = ModuleType::VomarR;
    slot.frequency = frequencyKHz;
    slot.options = volume & Option::VolumeMask;
    slot.signalLevel = level;
    slot.threshold = threshold;
    return slot;
}

ChassisSetup ChassisSetup::blank(Model model)
{
    ChassisSetup setup;
    setup.model = model;
    return setup;
}

ChassisSetup ChassisSetup::demo(Model model)
{
    ChassisSetup setup = blank(model);
    setup.living = true;
    auto &s = setup.slots;
    if (model == Model::Tarsel) {
        // A Tarsel reports only presence, frequency and diagnostics; its modules are Vomars with
        // the four-step level of that module.
        setup.serialNumber = 2107;
        // Level bytes 1-4 read as scale 3, 5, 7, 9: mostly normal and high, one overload.
        s[0] = SlotSetup::vomar(49750, 1);
        s[1] = SlotSetup::vomar(59250, 2);
        s[2] = SlotSetup::vomar(77250, 1);
        s[4] = SlotSetup::vomar(175250, 2);
        s[5] = SlotSetup::vomar(183250, 3);
        s[7] = SlotSetup::vomar(191250, 1);
        s[8] = SlotSetup::vomar(199250, 2);
        s[8].diagnosticOff = true;
        s[10] = SlotSetup::vomar(471250, 1);
        s[12] = SlotSetup::vomar(543250, 2);
        setup.controlModule = 0;
        return setup;
    }
    setup.serialNumber = 51170;
    // Thresholds are the raw bytes of threshold indices: Vomar-X 10 i + 30, Vomar-R 8 i + 25,
    // Vomar 1-4 for indices 3, 5, 7, 9.
    s[0] = SlotSetup::vomarX(175250, 72, 60);
    s[1] = SlotSetup::vomarX(191250, 68, 60);
    s[1].options = Option::VideoBG | Option::SoundA2;
    s[2] = SlotSetup::vomar(49750, 2);
    s[3] = SlotSetup::vomarR(101700, 10, 66, 49);
    s[3].rds = true;
    s[3].stereo = true;
    s[5] = SlotSetup::vomarX(543250, 80, 70);
    s[6] = SlotSetup::vomarR(104500, 8, 60, 49);
    s[6].stereo = true;
    s[8] = SlotSetup::vomar(59250, 1);
    s[8].threshold = 1;
    s[9] = SlotSetup::vomarX(615250, 54, 50); // close to its threshold: dips now and then
    s[10] = SlotSetup::vomarR(88300, 12, 70, 57);
    s[10].rds = true;
    s[12] = SlotSetup::vomarX(727250, 76, 60);
    s[12].diagnosticOff = true;
    s[13] = SlotSetup::vomar(77250, 2);
    setup.controlModule = 0;
    return setup;
}

} // namespace Sim
