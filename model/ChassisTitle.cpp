/*
 * Fills both places in one arg() call, so a "%2" inside a name stays literal.
 */
#include "ChassisTitle.h"

QString ChassisTitle::text(const QString &name, const QString &serial)
{
    return tr("«%1» (%2)").arg(name, serial);
}
