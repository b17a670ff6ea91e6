/*
 * Common base of the repeated status poll, lighter than the full read; subclasses implement run()
 * and deliver the levels and masks through success.
 */
#pragma once

#include "Transaction.h"
#include "UpdateDeviceInfoResponse.h"

#include <QtCore/QMetaType>

namespace Interfaces {

class UpdateDeviceInfo : public Transaction
{
    Q_OBJECT
public:
    using Response = UpdateDeviceInfoResponse;

    explicit UpdateDeviceInfo(QObject *parent = nullptr);

Q_SIGNALS:
    void success(Interfaces::UpdateDeviceInfo::Response response);
};

} // namespace Interfaces

Q_DECLARE_METATYPE(Interfaces::UpdateDeviceInfo::Response)
