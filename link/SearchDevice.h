#pragma once

#include "interfaces/Transaction.h"

#include <QtCore/QMetaType>
#include <memory>

class PortCatalog;
class QSerialPort;

// Scans the serial ports until one answers the identification request like a chassis, then
// reports its model and leaves that port open, in application mode, in the invoker's worker.
// Never fails; it keeps scanning until its invoker is destroyed.
class SearchDevice : public Interfaces::Transaction
{
    Q_OBJECT
public:
    enum DeviceType : qint32 { Tarsel = 0, TarselX = 1 };
    Q_ENUM(DeviceType)

    // Scans the operating system's ports.
    SearchDevice();
    explicit SearchDevice(std::shared_ptr<const PortCatalog> catalog);

    void run(QSerialPort *port, CancelFlag cancelled) override;

Q_SIGNALS:
    void found(SearchDevice::DeviceType type);

private:
    bool tryPort(QSerialPort *port, const QString &name, DeviceType &type);

    std::shared_ptr<const PortCatalog> catalog;
};

Q_DECLARE_METATYPE(SearchDevice::DeviceType)
