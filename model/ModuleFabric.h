#pragma once

#include "interfaces/ModuleFabric.h"

// Codes 0..3 have classes of their own; every higher code makes an UnknownModule, so two unknown
// codes count as the same type.
class ModuleFabric : public Interfaces::ModuleFabric
{
public:
    bool isOtherType(const Module *module, quint8 type) const override;
    std::unique_ptr<Module> create(quint8 type, int slot, DeviceState &state) const override;
};
