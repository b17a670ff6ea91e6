#pragma once

#include "Commands.h"
#include "PortExclusion.h"
#include "PortProblem.h"
#include "interfaces/Transaction.h"

#include <QtCore/QMetaType>
#include <memory>

class PortCatalog;
class Port;

// Scans the serial ports until one answers the identification request like a chassis, then
// reports its model and leaves that port open, in application mode, in the invoker's worker.
// Never fails; it keeps scanning until its invoker is destroyed. Excluded ports are never opened.
// After every pass it reports the ports that could not take part, so the window can say why.
class SearchDevice : public Interfaces::Transaction
{
    Q_OBJECT
public:
    enum DeviceType : qint32 { Tarsel = 0, TarselX = 1 };
    Q_ENUM(DeviceType)

    // Scans the operating system's ports.
    SearchDevice();
    explicit SearchDevice(std::shared_ptr<const PortCatalog> catalog,
                          PortExclusion exclusion = PortExclusion());

    void run(Port *port, CancelFlag cancelled) override;

    // How long a search waits for the identification reply.
    static constexpr int ReplyWindowMs = LinkTiming::IdentificationWindowMs;

    // One identification attempt on one port (at most about half a second beyond `replyWindowMs`,
    // one window more where something else than a chassis' answer came). True with the port left
    // open in application mode; false with the port closed, and a port that could not be opened,
    // whose server ended the connection or whose boot loader waits for firmware added to
    // `problems`.
    static bool tryPort(Port *port, const QString &name, DeviceType &type, PortProblems &problems,
                        int replyWindowMs = ReplyWindowMs);
    // Reads the answer to an identification request sent on `port` for `replyWindowMs`: true with
    // `type` once a chassis answered. `heard`, when given, tells whether anything came at all.
    static bool awaitIdentification(Port *port, int replyWindowMs, DeviceType &type,
                                    bool *heard = nullptr);

Q_SIGNALS:
    void found(SearchDevice::DeviceType type);
    // The port the chassis answered on, just before found().
    void foundOn(QString port);
    // At the end of every pass without a chassis, before the pause.
    void passFinished(PortProblems problems);

private:
    std::shared_ptr<const PortCatalog> catalog;
    const PortExclusion exclusion;
};

Q_DECLARE_METATYPE(SearchDevice::DeviceType)
