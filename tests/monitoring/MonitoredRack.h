#pragma once

#include "SimulatedChassis.h"

#include <QtCore/QString>

// The chassis the monitor tests watch: a Tarsel-X with a Vomar-X in slot 0 and a Vomar-R in
// slot 4, and the serial number it reports.
inline const QString Serial = QStringLiteral("PSN000012345");

inline Sim::ChassisSetup rack()
{
    Sim::ChassisSetup setup = Sim::ChassisSetup::blank(Sim::Model::TarselX);
    setup.serialNumber = 12345;
    setup.slots[0] = Sim::SlotSetup::vomarX(175250, 70, 60);
    setup.slots[4] = Sim::SlotSetup::vomarR(101700);
    return setup;
}
