/*
 * Turns on one driver flag by reading the current settings, adding the flag and writing them back,
 * so the other settings are kept.
 */
#include "LowLatency.h"

#include <QtSerialPort/QSerialPort>

#ifdef Q_OS_LINUX
#include <linux/serial.h>
#include <sys/ioctl.h>
#endif

namespace LowLatency {

bool request(QSerialPort *port)
{
#ifdef Q_OS_LINUX
    const int fd = int(port->handle());
    if (!port->isOpen() || fd < 0)
        return false;
    serial_struct settings {};
    if (::ioctl(fd, TIOCGSERIAL, &settings) != 0)
        return false;
    // Already set, perhaps by an earlier request: success without a write.
    if (settings.flags & ASYNC_LOW_LATENCY)
        return true;
    settings.flags |= ASYNC_LOW_LATENCY;
    return ::ioctl(fd, TIOCSSERIAL, &settings) == 0;
#else
    Q_UNUSED(port)
    return false;
#endif
}

} // namespace LowLatency
