#include "SlotState.h"

#include "EmptyModule.h"
#include "ModuleStatus.h"

#include <QtCore/QCoreApplication>

namespace SlotState {

bool showsEmpty(const Module &module)
{
    return qobject_cast<const EmptyModule *>(&module) && !module.hasErrors();
}

QString text(const Module &module)
{
    // In the table's translation context, where the window has always shown it.
    return showsEmpty(module) ? QCoreApplication::translate("ConfigViewModel", "Пусто")
                              : statusName(module.status());
}

} // namespace SlotState
