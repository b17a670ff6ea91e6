#pragma once

class QSerialPort;

// Asks the serial driver to hand received bytes on at once. Many USB serial adapters hold them for
// up to 16 ms otherwise, which adds as much to every turn of the protocol. Linux only (the serial
// driver's low-latency flag); pseudo-terminals and some built-in ports refuse, and a refusal
// changes nothing. Elsewhere it does nothing.
namespace LowLatency {

// True when the driver took the request.
bool request(QSerialPort *port);

} // namespace LowLatency
