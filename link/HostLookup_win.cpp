/*
 * Looks a host up with GetAddrInfoW between WSAStartup and its matching WSACleanup, and returns
 * distinct addresses or an error text.
 */
#include "HostLookup.h"

#include <winsock2.h>
#include <ws2tcpip.h>

HostLookup::Result HostLookup::lookUpBlocking(const QString &name)
{
    Result result;
    // Qt's sockets have started Windows sockets already; this keeps them started for the lookup.
    WSADATA data;
    // Windows counts the starts per process, so only a successful one may be paired with the
    // WSACleanup below.
    if (::WSAStartup(MAKEWORD(2, 2), &data) != 0) {
        result.errorText = QStringLiteral("WSAStartup");
        return result;
    }
    ADDRINFOW hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_ADDRCONFIG;
    ADDRINFOW *found = nullptr;
    const int error
        = ::GetAddrInfoW(reinterpret_cast<const wchar_t *>(name.utf16()), nullptr, &hints, &found);
    // Both branches run on to WSACleanup, so a failed lookup gives its start back too.
    if (error != 0) {
        result.errorText = QString::fromWCharArray(::gai_strerrorW(error));
    } else {
        for (const ADDRINFOW *entry = found; entry; entry = entry->ai_next) {
            const QHostAddress address(entry->ai_addr);
            if (!address.isNull() && !result.addresses.contains(address))
                result.addresses.append(address);
        }
        ::FreeAddrInfoW(found);
    }
    ::WSACleanup();
    return result;
}
