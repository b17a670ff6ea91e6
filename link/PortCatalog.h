#pragma once

#include <QtCore/QMetaType>
#include <QtCore/QStringList>
#include <QtCore/QVector>
#include <memory>

// One device of a catalog: the name the search opens it by, and the device that name resolves to.
struct CatalogPort
{
    QString name;
    // Equal for every name of one device: a local name is resolved (links followed, a character
    // device known by its device number), so /dev/serial/by-id/... and the ttyUSB0 it points to
    // are one device. A network address is known by its canonical name (scheme and host in lower
    // case).
    QString device;
};

using CatalogPorts = QVector<CatalogPort>;

// The serial ports a device search scans, in order. The program's catalog lists the operating
// system's ports followed by extra device paths it was given; tests hand in a catalog of their own
// pseudo-terminals, so no test ever opens the machine's ports.
class PortCatalog
{
public:
    virtual ~PortCatalog() = default;
    // Names or paths accepted by Port::setPortName. Called on the search's worker thread.
    virtual QStringList ports() const = 0;

    // ports(), each device once, under the first of its names: one device given under two names
    // (a link beside the system's name, a path given twice) is probed once. Looks at the file
    // system, so it too runs on the search's worker thread.
    CatalogPorts devices() const;
    // The device key of one name (CatalogPort::device).
    static QString deviceOf(const QString &port);
    // The device key of the character device with these numbers.
    static QString characterDevice(quint64 major, quint64 minor);

    static std::shared_ptr<const PortCatalog> system(const QStringList &extraPaths = {});
    static std::shared_ptr<const PortCatalog> fixed(const QStringList &paths);
    // The ports of `first`, then `extraPaths`.
    static std::shared_ptr<const PortCatalog> followedBy(std::shared_ptr<const PortCatalog> first,
                                                         const QStringList &extraPaths);
};

Q_DECLARE_METATYPE(CatalogPorts)
