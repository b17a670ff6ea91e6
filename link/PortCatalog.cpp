#include "PortCatalog.h"

#include <QtSerialPort/QSerialPortInfo>

namespace {

class SystemPortCatalog : public PortCatalog
{
public:
    explicit SystemPortCatalog(const QStringList &extraPaths)
        : extraPaths(extraPaths)
    { }

    QStringList ports() const override
    {
        QStringList names;
        const auto available = QSerialPortInfo::availablePorts();
        for (const QSerialPortInfo &info : available)
            names << info.portName();
        return names + extraPaths;
    }

private:
    const QStringList extraPaths;
};

class FixedPortCatalog : public PortCatalog
{
public:
    explicit FixedPortCatalog(const QStringList &paths)
        : paths(paths)
    { }

    QStringList ports() const override { return paths; }

private:
    const QStringList paths;
};

} // namespace

std::shared_ptr<const PortCatalog> PortCatalog::system(const QStringList &extraPaths)
{
    return std::make_shared<SystemPortCatalog>(extraPaths);
}

std::shared_ptr<const PortCatalog> PortCatalog::fixed(const QStringList &paths)
{
    return std::make_shared<FixedPortCatalog>(paths);
}
