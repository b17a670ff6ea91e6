#include "NetworkTypes.h"

#include <QtCore/QtGlobal>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpSocket>

void NetworkTypes::registerOnce()
{
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    // The type is private to Qt: only a connection registers it. Port 0 of the loopback refuses
    // at once, and nothing leaves the machine.
    static const bool registered = [] {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress(QHostAddress::LocalHost), 0);
        socket.abort();
        return true;
    }();
    Q_UNUSED(registered)
#endif
}
