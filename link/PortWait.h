#pragma once

class Port;

// The one blocking wait for input that every reader of a port uses.
//
// When a USB adapter is pulled, the far end of a pseudo-terminal closes or a serial device server
// drops the connection, waitForReadyRead returns at once on every later call while the port stays
// open. Waiting on would spin the worker thread until its deadlines expire, so such a device
// counts as gone.
namespace PortWait {

// Waits up to msecs (-1: without limit) for more input. Returns false when the device is gone and
// the caller must give up; true otherwise, whether or not data arrived.
bool forInput(Port *port, int msecs);

} // namespace PortWait
