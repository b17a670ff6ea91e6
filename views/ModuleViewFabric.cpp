/*
 * Casts a module to one class after another, a cast also accepting subclasses, and builds the page
 * of the first match.
 */
#include "ModuleViewFabric.h"

#include "Vomar.h"
#include "VomarR.h"
#include "VomarRView.h"
#include "VomarView.h"
#include "VomarX.h"
#include "VomarXView.h"

ModuleView *ModuleViewFabric::create(Module *module, QWidget *parent) const
{
    if (auto *vomarX = qobject_cast<VomarX *>(module))
        return new VomarXView(vomarX, parent);
    if (auto *vomarR = qobject_cast<VomarR *>(module))
        return new VomarRView(vomarR, parent);
    if (auto *vomar = qobject_cast<Vomar *>(module))
        return new VomarView(vomar, parent);
    // A null module ends here too, since each cast of it yields null.
    return nullptr;
}
