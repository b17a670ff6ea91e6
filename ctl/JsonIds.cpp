/*
 * Maps a module's class, its status flags and its scale level to fixed Latin-1 strings that do not
 * pass through translation, so the output stays the same in every interface language.
 */
#include "JsonIds.h"

#include "Module.h"
#include "ModuleStatus.h"

namespace JsonIds {

QString type(const Module &module)
{
    // metaObject() is virtual, so this names the actual derived class even through a Module
    // reference.
    return QString::fromLatin1(module.metaObject()->className());
}

QString state(const Module &module)
{
    const ModuleStatus status = module.status();
    if (!status)
        return QStringLiteral("normal");
    // The order of these tests is the ranking: a module both replaced and low on signal reports
    // "replaced".
    if (status.testFlag(ModuleStatusFlag::SlotFailure))
        return QStringLiteral("slotFailure");
    if (status.testFlag(ModuleStatusFlag::NotResponding))
        return QStringLiteral("notResponding");
    if (status.testFlag(ModuleStatusFlag::PllFailure))
        return QStringLiteral("pllFailure");
    if (status.testFlag(ModuleStatusFlag::Replaced))
        return QStringLiteral("replaced");
    if (status.testFlag(ModuleStatusFlag::LowSignal))
        return QStringLiteral("lowSignal");
    // Reached when the status is non-zero but holds none of the flags tested above.
    return QStringLiteral("unknownError");
}

QString level(int scaleLevel)
{
    // Indexed by scale position: 1 gives "weak", 7 gives "overload". A position outside 0..9 gives
    // an empty string.
    static const char *const ids[] = {"none", "weak",    "normal",   "normal",   "normal",
                                      "high", "tooHigh", "overload", "overload", "overload"};
    if (scaleLevel < 0 || scaleLevel >= int(std::size(ids)))
        return QString();
    return QString::fromLatin1(ids[scaleLevel]);
}

} // namespace JsonIds
