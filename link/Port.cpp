/*
 * Presents several kinds of byte transport as one blocking, sequential QIODevice. open() picks the
 * transport from the name, first asking whether a monitor already serves it, and marks the device
 * open only once the transport has opened. Reads and writes then pass through QIODevice's buffer
 * to readData() and writeData(), which forward to the transport and copy its error text. The name
 * must be set before open().
 */
#include "Port.h"

#include "MonitorTransport.h"
#include "PortAddress.h"
#ifdef TARSEL_HAVE_LIBTELNET
#include "Rfc2217Transport.h"
#endif
#include "SerialTransport.h"
#include "TcpTransport.h"

#include <QtSerialPort/QSerialPort>

Port::Port(QObject *parent)
    : QIODevice(parent)
{ }

Port::~Port()
{
    // QIODevice's own destructor cannot reach this override, so the transport is closed here.
    close();
}

bool Port::open(OpenMode mode)
{
    // Both direction bits are required: ReadOnly & ReadWrite gives ReadOnly, so it is refused,
    // while extra flags such as Unbuffered pass. This refusal leaves openProblem() as it was.
    if (isOpen() || (mode & ReadWrite) != ReadWrite)
        return false;
    problem = PortProblem();
    const PortAddress address = PortAddress::parse(name_);
    // A port a running monitor holds is reached through it, whatever kind of port it is.
    if (auto shared = MonitorTransport::attach(name_)) {
        transport = std::move(shared);
        // A failure here is final: the port is not then tried directly.
        if (!transport->open(name_, problem)) {
            transport.reset();
            return false;
        }
        return QIODevice::open(mode);
    }
    switch (address.kind) {
    case PortAddress::Local:
        transport = std::make_unique<SerialTransport>();
        break;
    case PortAddress::RawTcp:
        transport = std::make_unique<TcpTransport>();
        break;
    case PortAddress::Rfc2217:
#ifdef TARSEL_HAVE_LIBTELNET
        transport = std::make_unique<Rfc2217Transport>();
        break;
#else
        problem
            = PortProblem(name_, PortProblem::OtherError,
                          tr("Эта сборка не открывает порты rfc2217:// (собрана без libtelnet)"));
        setErrorString(problem.errorText);
        return false;
#endif
    }
    if (!transport->open(name_, problem)) {
        transport.reset();
        return false;
    }
    return QIODevice::open(mode);
}

void Port::close()
{
    if (isOpen())
        QIODevice::close();
    // The closed transport is kept until a later open() replaces it, so isGone() and lostProblem()
    // can still consult it. It is closed again by a repeated close() or the destructor.
    if (transport)
        transport->close();
}

bool Port::configure(LineMode mode)
{
    if (!transport || !isOpen())
        return false;
    if (transport->configure(mode))
        return true;
    setErrorString(transport->errorString());
    return false;
}

bool Port::canSwitchSpeed() const
{
    return transport && transport->canSwitchSpeed();
}

qint64 Port::bytesAvailable() const
{
    // With 10 bytes in QIODevice's buffer and 5 in the transport, this gives 15.
    return QIODevice::bytesAvailable() + (transport && isOpen() ? transport->bytesAvailable() : 0);
}

qint64 Port::bytesToWrite() const
{
    return transport && isOpen() ? transport->bytesToWrite() : 0;
}

bool Port::waitForReadyRead(int msecs)
{
    return transport && isOpen() && transport->waitForReadyRead(msecs);
}

bool Port::waitForBytesWritten(int msecs)
{
    return transport && isOpen() && transport->waitForBytesWritten(msecs);
}

bool Port::isGone() const
{
    return transport && transport->isGone();
}

void Port::discard(bool output)
{
    if (!isOpen())
        return;
    // What the device layer already buffered goes too.
    skip(QIODevice::bytesAvailable());
    // An open device implies a transport, so no null check is needed.
    transport->discard(output);
}

bool Port::lostProblem(PortProblem &problem) const
{
    return transport && transport->lostProblem(problem);
}

bool Port::ownLine(bool own)
{
    return transport && isOpen() && transport->ownLine(own);
}

bool Port::isThroughMonitor() const
{
    return transport && transport->isThroughMonitor();
}

void Port::chassisFound()
{
    if (transport)
        transport->chassisFound();
}

QString Port::portName() const
{
    const QSerialPort *serial = serialPort();
    return serial ? serial->portName() : name_;
}

QSerialPort *Port::serialPort() const
{
    // Casting a null transport yields null, so this also works before the first open().
    auto *serial = dynamic_cast<SerialTransport *>(transport.get());
    return serial ? serial->serialPort() : nullptr;
}

qint64 Port::readData(char *data, qint64 maxSize)
{
    if (!transport)
        return -1;
    const qint64 read = transport->read(data, maxSize);
    // Zero bytes from a lost port still returns 0, with only the error text set; callers tell it
    // from a quiet line through isGone().
    if (read < 0 || (read == 0 && transport->isGone())) {
        setErrorString(transport->errorString());
        return read < 0 ? -1 : 0;
    }
    return read;
}

qint64 Port::writeData(const char *data, qint64 size)
{
    if (!transport)
        return -1;
    const qint64 written = transport->write(data, size);
    if (written < 0)
        setErrorString(transport->errorString());
    return written;
}
