#pragma once

class Module;
class EmptyModule;
class UnknownModule;
class Vomar;
class VomarX;
class VomarR;

namespace Interfaces {

// Dispatches on a module's class through Module::accept. The class-specific operations call
// visit(Module &) themselves where they want the part common to all demodulators.
class ModuleVisitor
{
public:
    virtual ~ModuleVisitor() = default;
    virtual void visit(UnknownModule &module) = 0;
    virtual void visit(EmptyModule &module) = 0;
    virtual void visit(VomarR &module) = 0;
    virtual void visit(VomarX &module) = 0;
    virtual void visit(Vomar &module) = 0;
    virtual void visit(Module &module) = 0;
};

} // namespace Interfaces
