#pragma once

#include "interfaces/ModuleVisitor.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <functional>

// Applies a slot's saved settings to its module: checks that the module is of the saved type,
// then validates and applies each parameter in a fixed order, and writes one report line per
// finding. A parameter that is missing or has an invalid value is reported and skipped; the others
// are still applied. Names are looked up in lower case.
class Set : public Interfaces::ModuleVisitor
{
    Q_DECLARE_TR_FUNCTIONS(Set)
public:
    using Parameters = QMap<QString, QVariant>;

    // The slot's parameters with the module's class name under "type".
    void setParameters(const Parameters &parameters) { values = parameters; }
    const Parameters &parameters() const { return values; }
    // Adds one line to the report.
    void addLine(const QString &line);
    QString report() const { return text; }

    void visit(UnknownModule &module) override;
    void visit(EmptyModule &module) override;
    void visit(VomarR &module) override;
    void visit(VomarX &module) override;
    void visit(Vomar &module) override;
    void visit(Module &module) override;

private:
    bool typeMatches(const Module &module, const QString &className);
    void checkStubType(const Module &module, const QString &className);
    // The text of the named parameter; reports it and gives false when it is missing or not text.
    bool textOf(const Module &module, const QString &name, QString *text);
    void reportInvalid(const Module &module, const QString &name);
    void applyFrequency(Module &module, const std::function<bool(double mhz)> &accepted);
    void applyInt(const Module &module, const QString &name,
                  const std::function<bool(int)> &accepted, const std::function<void(int)> &apply);
    template<typename Enum>
    void applyEnum(const Module &module, const QString &name,
                   const std::function<void(Enum)> &apply);

    Parameters values;
    QString text;
    // Where the report stood when the module being visited was found of the right type; -1
    // between modules. Lines after it say that a value was refused or missing.
    int moduleStart = -1;
};
