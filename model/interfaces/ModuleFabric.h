#pragma once

#include <QtGlobal>
#include <memory>

class Module;
struct DeviceState;

namespace Interfaces {

// Creates the module object that stands for a slot's type code.
class ModuleFabric
{
public:
    virtual ~ModuleFabric() = default;
    // True when the module is not an object of the class that the code stands for.
    virtual bool isOtherType(const Module *module, quint8 type) const = 0;
    virtual std::unique_ptr<Module> create(quint8 type, int slot, DeviceState &state) const = 0;
};

} // namespace Interfaces
