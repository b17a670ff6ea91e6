#pragma once

#include <QtCore/QCoreApplication>
#include <QtCore/QString>

// How the program names a chassis to the operator wherever several could be meant (notifications,
// questions, the alarm history, a module's page): its name and its serial number, so that two
// chassis that were given one name are still told apart.
class ChassisTitle
{
    Q_DECLARE_TR_FUNCTIONS(ChassisTitle)
public:
    // «Стойка 1» (PSN000012345)
    static QString text(const QString &name, const QString &serial);
};
