#pragma once

#include "interfaces/ModuleVisitor.h"

#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QVariant>

// Collects a module's settings as named values for a backup. The map is ordered by name, which
// is the order in which a backup lists them; the caller reads and clears it between modules.
class Get : public Interfaces::ModuleVisitor
{
public:
    using Parameters = QMap<QString, QVariant>;

    const Parameters &parameters() const { return values; }
    void clear() { values.clear(); }

    void visit(UnknownModule &module) override;
    void visit(EmptyModule &module) override;
    void visit(VomarR &module) override;
    void visit(VomarX &module) override;
    void visit(Vomar &module) override;
    void visit(Module &module) override;

private:
    Parameters values;
};
