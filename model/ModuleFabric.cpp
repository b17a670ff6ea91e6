/*
 * Maps a module type code to its class, once to compare and once to create. The switches in
 * classOf() and create() must agree: if they differed for a code, isOtherType() would report a
 * module just created from that code as being of another type.
 */
#include "ModuleFabric.h"

#include "EmptyModule.h"
#include "ModuleType.h"
#include "NullChannelTable.h"
#include "TvChannelTable.h"
#include "UnknownModule.h"
#include "Vomar.h"
#include "VomarR.h"
#include "VomarX.h"

namespace {

const QMetaObject &classOf(quint8 type)
{
    switch (ModuleType(type)) {
    case ModuleType::Empty:
        return EmptyModule::staticMetaObject;
    case ModuleType::Vomar:
        return Vomar::staticMetaObject;
    case ModuleType::VomarX:
        return VomarX::staticMetaObject;
    case ModuleType::VomarR:
        return VomarR::staticMetaObject;
    }
    return UnknownModule::staticMetaObject;
}

} // namespace

bool ModuleFabric::isOtherType(const Module *module, quint8 type) const
{
    // Compares the exact class by the address of its meta object. Codes 7 and 9 both lead to
    // UnknownModule, so going from one to the other gives false. The module must not be null.
    return module->metaObject() != &classOf(type);
}

std::unique_ptr<Module> ModuleFabric::create(quint8 type, int slot, DeviceState &state) const
{
    std::unique_ptr<Module> module;
    // A code without an enumerator is still a valid ModuleType value, as the underlying type is
    // fixed, and reaches the default branch.
    switch (ModuleType(type)) {
    case ModuleType::Empty:
        module = std::make_unique<EmptyModule>(slot, state, NullChannelTable::instance());
        // The Module constructor leaves the name empty and both flags false, so a branch sets just
        // what differs. The name is translated here and keeps the language in force at creation.
        module->typeName = EmptyModule::tr("-");
        module->stub = true;
        break;
    case ModuleType::Vomar:
        module = std::make_unique<Vomar>(slot, state, TvChannelTable::instance());
        module->typeName = Vomar::tr("Vomar");
        break;
    case ModuleType::VomarX:
        module = std::make_unique<VomarX>(slot, state, TvChannelTable::instance());
        module->typeName = VomarX::tr("Vomar-X");
        module->signalLevelShown = true;
        break;
    case ModuleType::VomarR:
        module = std::make_unique<VomarR>(slot, state, NullChannelTable::instance());
        module->typeName = VomarR::tr("Vomar-R");
        module->signalLevelShown = true;
        break;
    default:
        module = std::make_unique<UnknownModule>(slot, state, NullChannelTable::instance());
        module->typeName = UnknownModule::tr("Неизвестный");
        module->stub = true;
        break;
    }
    return module;
}
