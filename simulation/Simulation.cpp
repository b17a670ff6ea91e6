/*
 * Turns a list of model names into running chassis owned by one object, whose portPaths gives
 * their paths in the order of the names. checkModels and start both go through modelNamed, so they
 * accept the same names. When one chassis fails, the ones already made are destroyed with the
 * unfinished object, and the caller gets null and a message.
 */
#include "Simulation.h"

#include "SimulatedChassis.h"

#include <QtCore/QCoreApplication>
#include <optional>
#include <vector>

namespace {

class PseudoTerminalSimulation : public Simulation
{
public:
    QStringList portPaths() const override
    {
        QStringList paths;
        for (const auto &chassis : chassisList)
            paths << chassis->slavePath();
        return paths;
    }

    // Owns the chassis, so they run as long as the simulation object lives.
    std::vector<std::unique_ptr<Sim::SimulatedChassis>> chassisList;
};

std::optional<Sim::Model> modelNamed(const QString &name)
{
    // Spaces around the name and case do not matter: " Tarsel-X" and "tarselx" both give TarselX.
    const QString model = name.trimmed().toLower();
    if (model == QLatin1String("tarsel"))
        return Sim::Model::Tarsel;
    if (model == QLatin1String("tarselx") || model == QLatin1String("tarsel-x"))
        return Sim::Model::TarselX;
    return std::nullopt;
}

QString unknownModel(const QString &name)
{
    return QCoreApplication::translate("Simulation", "Неизвестная модель: %1").arg(name);
}

} // namespace

bool Simulation::isAvailable()
{
    return true;
}

QString Simulation::checkModels(const QStringList &models)
{
    for (const QString &name : models) {
        if (!modelNamed(name))
            return unknownModel(name);
    }
    return QString();
}

std::unique_ptr<Simulation> Simulation::start(const QStringList &models, QString *error)
{
    auto simulation = std::make_unique<PseudoTerminalSimulation>();
    for (const QString &name : models) {
        const std::optional<Sim::Model> simulated = modelNamed(name);
        if (!simulated) {
            *error = unknownModel(name);
            return nullptr;
        }
        auto chassis = std::make_unique<Sim::SimulatedChassis>(*simulated);
        if (!chassis->isValid()) {
            *error = chassis->errorString();
            return nullptr;
        }
        // A second chassis of a model is another chassis: it gets the next serial number, so
        // that names, logs and notifications tell the two apart.
        int earlier = 0;
        // Counts the chassis of this model made before: three of one model get offsets 0, 1 and 2
        // from their initial serial number.
        for (const auto &other : simulation->chassisList)
            earlier += other->model() == *simulated ? 1 : 0;
        chassis->setSerialNumber(chassis->serialNumber() + quint32(earlier));
        simulation->chassisList.push_back(std::move(chassis));
    }
    return simulation;
}
