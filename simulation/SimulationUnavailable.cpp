/*
 * Refuses simulation: checkModels gives the same reason for any list, even an empty one, and start
 * returns it with null.
 */
#include "Simulation.h"

#include <QtCore/QCoreApplication>

bool Simulation::isAvailable()
{
    return false;
}

QString Simulation::checkModels(const QStringList &)
{
    return QCoreApplication::translate("Simulation",
                                       "Имитация устройств на этой системе недоступна");
}

std::unique_ptr<Simulation> Simulation::start(const QStringList &models, QString *error)
{
    *error = checkModels(models);
    return nullptr;
}
