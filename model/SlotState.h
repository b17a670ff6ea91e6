#pragma once

class Module;
class QString;

// A slot's state as a person reads it, in the window's table and in tarselctl alike.
namespace SlotState {

// A slot without a module has nothing that could be normal: it says so, unless the chassis
// reports a fault of the slot itself.
bool showsEmpty(const Module &module);
// "Пусто" for such a slot, else the name of the module's status.
QString text(const Module &module);

} // namespace SlotState
