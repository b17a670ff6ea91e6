#pragma once

#include <QtCore/QStringList>
#include <memory>

// Simulated chassis started inside the program (the --simulate option), each on a pseudo-terminal
// that the device search scans like any other port. Available where pseudo-terminals are.
class Simulation
{
public:
    virtual ~Simulation() = default;
    virtual QStringList portPaths() const = 0;

    static bool isAvailable();
    // Why these models cannot be simulated here; empty when they can.
    static QString checkModels(const QStringList &models);
    // models: "tarsel" or "tarselx", one chassis each. Null with a message when a model is unknown
    // or a chassis cannot be started.
    static std::unique_ptr<Simulation> start(const QStringList &models, QString *error);
};
