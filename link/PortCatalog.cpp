#include "PortCatalog.h"

#include <QtSerialPort/QSerialPortInfo>

namespace {

class SystemPortCatalog : public PortCatalog
{
public:
    QStringList ports() const override
    {
        QStringList names;
        const auto available = QSerialPortInfo::availablePorts();
        for (const QSerialPortInfo &info : available)
            names << info.portName();
        return names;
    }
};

class ExtendedPortCatalog : public PortCatalog
{
public:
    ExtendedPortCatalog(std::shared_ptr<const PortCatalog> first, const QStringList &extraPaths)
        : first(std::move(first))
        , extraPaths(extraPaths)
    { }

    QStringList ports() const override { return first->ports() + extraPaths; }

private:
    const std::shared_ptr<const PortCatalog> first;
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
    return followedBy(std::make_shared<SystemPortCatalog>(), extraPaths);
}

std::shared_ptr<const PortCatalog> PortCatalog::followedBy(std::shared_ptr<const PortCatalog> first,
                                                           const QStringList &extraPaths)
{
    return std::make_shared<ExtendedPortCatalog>(std::move(first), extraPaths);
}

std::shared_ptr<const PortCatalog> PortCatalog::fixed(const QStringList &paths)
{
    return std::make_shared<FixedPortCatalog>(paths);
}
