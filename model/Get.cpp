/*
 * Collects backup values from a module through the visitor overloads. The overload for Module
 * stores the settings common to the real modules, the typed overloads call it and add their own,
 * and stubs contribute nothing.
 */
#include "Get.h"

#include "EmptyModule.h"
#include "FrequencyText.h"
#include "UnknownModule.h"
#include "Vomar.h"
#include "VomarR.h"
#include "VomarX.h"

void Get::visit(UnknownModule &) { }

void Get::visit(EmptyModule &) { }

void Get::visit(VomarR &module)
{
    // The cast selects the Module overload; without it this function would call itself endlessly.
    visit(static_cast<Module &>(module));
    values.insert(QStringLiteral("volume"), QString::number(module.volume()));
}

void Get::visit(VomarX &module)
{
    visit(static_cast<Module &>(module));
    values.insert(QStringLiteral("videoStandart"), QVariant::fromValue(module.videoStandart()));
    values.insert(QStringLiteral("soundStandart"), QVariant::fromValue(module.soundStandart()));
}

void Get::visit(Vomar &module)
{
    visit(static_cast<Module &>(module));
}

void Get::visit(Module &module)
{
    values.insert(QStringLiteral("frequency"), backupFrequencyText(module.frequency()));
    values.insert(QStringLiteral("diagnostic"), module.diagnostic());
    values.insert(QStringLiteral("thresholdLevel"), QString::number(module.thresholdLevel()));
}
