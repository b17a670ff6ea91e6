/*
 * Starts one simulated chassis for each model name asked for and lists the pseudo-terminal paths
 * on which they can be reached, in the order of the names. The object returned owns the chassis,
 * so they last only as long as it does.
 */
#include "Simulation.h"

#include "SimulatedChassis.h"

#include <QtCore/QCoreApplication>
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

    std::vector<std::unique_ptr<Sim::SimulatedChassis>> chassisList;
};

} // namespace

bool Simulation::isAvailable()
{
    return true;
}

std::unique_ptr<Simulation> Simulation::start(const QStringList &models, QString *error)
{
    auto simulation = std::make_unique<PseudoTerminalSimulation>();
    for (const QString &name : models) {
        // Case and outer spaces do not matter: " Tarsel-X " becomes "tarsel-x" and selects
        // TarselX. The error below still quotes the name as it was typed.
        const QString model = name.trimmed().toLower();
        Sim::Model simulated;
        if (model == QLatin1String("tarsel")) {
            simulated = Sim::Model::Tarsel;
        } else if (model == QLatin1String("tarselx") || model == QLatin1String("tarsel-x")) {
            simulated = Sim::Model::TarselX;
        } else {
            *error = QCoreApplication::translate("Simulation", "Неизвестная модель: %1").arg(name);
            // One bad name fails the whole start: the chassis already made go with `simulation`.
            return nullptr;
        }
        auto chassis = std::make_unique<Sim::SimulatedChassis>(simulated);
        if (!chassis->isValid()) {
            *error = chassis->errorString();
            return nullptr;
        }
        simulation->chassisList.push_back(std::move(chassis));
    }
    return simulation;
}
