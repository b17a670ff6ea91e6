/*
 * Asks getaddrinfo, on the thread resolve() starts, for a host's addresses and returns them
 * without duplicates, or an error text with an empty list.
 */
#include "HostLookup.h"

#include <netdb.h>
#include <sys/socket.h>

HostLookup::Result HostLookup::lookUpBlocking(const QString &name)
{
    Result result;
    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    // Naming one socket type keeps getaddrinfo from listing the same address once per type.
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_ADDRCONFIG;
    addrinfo *found = nullptr;
    const int error = ::getaddrinfo(name.toUtf8().constData(), nullptr, &hints, &found);
    if (error != 0) {
        result.errorText = QString::fromLocal8Bit(::gai_strerror(error));
        return result;
    }
    for (const addrinfo *entry = found; entry; entry = entry->ai_next) {
        const QHostAddress address(entry->ai_addr);
        if (!address.isNull() && !result.addresses.contains(address))
            result.addresses.append(address);
    }
    ::freeaddrinfo(found);
    return result;
}
