#pragma once

#include "interfaces/ModuleViewFabric.h"

// Picks the page by the module's class: Vomar, Vomar-X and Vomar-R have one each.
class ModuleViewFabric : public Interfaces::ModuleViewFabric
{
public:
    ModuleView *create(Module *module, QWidget *parent) const override;
};
