/*
 * Reports simulation as unavailable: start() sets an error text and returns null, whatever models
 * are asked for.
 */
#include "Simulation.h"

#include <QtCore/QCoreApplication>

bool Simulation::isAvailable()
{
    return false;
}

std::unique_ptr<Simulation> Simulation::start(const QStringList &, QString *error)
{
    *error = QCoreApplication::translate("Simulation",
                                         "Имитация устройств на этой системе недоступна");
    return nullptr;
}
