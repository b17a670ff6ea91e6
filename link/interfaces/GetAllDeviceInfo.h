/*
 * Common base of the full chassis read: a model's subclass implements run() and hands over the
 * filled response through success.
 */
#pragma once

#include "GetAllDeviceInfoResponse.h"
#include "Transaction.h"

#include <QtCore/QMetaType>

namespace Interfaces {

class GetAllDeviceInfo : public Transaction
{
    Q_OBJECT
public:
    using Response = GetAllDeviceInfoResponse;

    explicit GetAllDeviceInfo(QObject *parent = nullptr);

Q_SIGNALS:
    // The type is spelled in full to match the registered name.
    void success(Interfaces::GetAllDeviceInfo::Response response);
};

} // namespace Interfaces

Q_DECLARE_METATYPE(Interfaces::GetAllDeviceInfo::Response)
