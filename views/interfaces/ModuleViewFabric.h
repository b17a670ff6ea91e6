#pragma once

class Module;
class ModuleView;
class QWidget;

namespace Interfaces {

// Gives the settings page of a module, or null for a slot without settings (empty or unknown).
class ModuleViewFabric
{
public:
    virtual ~ModuleViewFabric() = default;
    // The page belongs to the caller; the module must outlive it.
    virtual ModuleView *create(Module *module, QWidget *parent) const = 0;
};

} // namespace Interfaces
