// Chassis behind Debian's ser2net on 127.0.0.1, against the wire time of the simulated line.
//
//   exchange: Tarsel-X GetAllDeviceInfo through socket:// and rfc2217://, the simulator pacing at
//             19200 baud, median and 99th percentile against 10 bits per byte of the bytes
//             exchanged; with the site guide's set-up and with ser2net's defaults
//   firmware: a firmware transfer through rfc2217:// with the simulator pacing at 38400 baud,
//             against the wire time of block packets, acknowledgements and requests
//   search:   one search pass over 8 server ports, 4 with a chassis behind ser2net and 4 on a
//             host that never answers the connection, in identification windows
//   monitor:  tarselctl monitor over 32 chassis behind ser2net (16 raw, 16 telnet): CPU share of
//             one core and resident memory per chassis, above the monitor without chassis
//   latency:  through a proxy that holds every byte for half a round-trip time each way: which
//             round-trip times the search and a full read still work with
//
//   bench_network [RUNS]     default 100 exchanges per mode, 3 firmware transfers, 5 searches
//   bench_network latency    the latency part only
//   bench_network monitor [SECONDS]   the monitor part only (default 60 s per measurement)
#include "Commands.h"
#include "DeviceSearch.h"
#include "FirmwareFile.h"
#include "FirmwareImage.h"
#include "MonitorProcess.h"
#include "Port.h"
#include "PortCatalog.h"
#include "ProcessUsage.h"
#include "Ser2Net.h"
#include "SerialLink.h"
#include "SimulatedChassis.h"
#include "TransactionInvoker.h"
#include "interfaces/GetAllDeviceInfo.h"
#include "tarselx/TransactionFabric.h"
#include "tarselx/UpdateFirmware.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTextStream>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <algorithm>
#include <arpa/inet.h>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

// Turns bytes into wire time as bytes * 10 / baud * 1e3 milliseconds: 192 bytes at 19200 baud take
// 100 ms.
constexpr double BitsPerByte = 10;

// Payload bytes of the reply to a command, without the framing, which bytesExchanged adds. An
// unlisted command counts as one byte, so a longer reply missing here would make the wire time too
// short and the printed ratio too high.
int replyLength(quint8 command)
{
    switch (command) {
    case CmdIdentify:
        return 10;
    case CmdReadConfig:
        return 81;
    case CmdReadErrors:
        return 12;
    case CmdReadThresholds:
    case CmdReadSignalLevels:
        return 16;
    case CmdReadRadioStatus:
        return 8;
    default:
        return 1;
    }
}

// The simulator's log holds the requests, so the replies are reckoned from the command. Both
// directions get 4 bytes of framing: a CmdIdentify request with an empty payload counts 0 + 4 + 10
// + 4 = 18 bytes. The log grows until it is cleared, so clear it before the exchange to be
// counted.
int bytesExchanged(const Sim::SimulatedChassis &chassis)
{
    int total = 0;
    for (const Sim::ReceivedMessage &message : chassis.received())
        total += message.payload.size() + 4 + replyLength(message.command) + 4;
    return total;
}

// Takes a copy, so the caller's values keep their order; there must be at least one value.
double percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    // The index is rounded down and capped at the last element. Of 100 values, 0.5 picks index 50
    // and 0.99 picks index 99, the largest; of 5 values, 0.5 picks index 2, the middle one.
    return values[std::min(values.size() - 1, size_t(fraction * double(values.size())))];
}

// Times `runs` full reads one after another over a single open connection, so neither connecting
// nor the port's set-up is part of a duration. A failed read ends the measurement without a result
// line.
bool exchange(QTextStream &out, Ser2Net::Mode mode, Ser2Net::Setup serverSetup, int runs)
{
    auto setup = Sim::ChassisSetup::blank(Sim::Model::TarselX);
    setup.slots[0] = Sim::SlotSetup::vomarX(175250, 72, 60);
    setup.slots[3] = Sim::SlotSetup::vomarR(101700, 10, 66, 49);
    setup.slots[8] = Sim::SlotSetup::vomar(59250, 4);
    // The simulated values stand still and the slots are fixed, so that one read is like the next
    // and their times can be compared.
    setup.living = false;
    setup.pacing = Sim::Pacing::LineSpeed;
    Sim::SimulatedChassis chassis(setup);
    // Declared between the chassis and the port: on return the port closes first, then the server
    // goes, and last the chassis whose device the server holds.
    Ser2Net server({{mode, chassis.slavePath()}}, serverSetup);
    if (!chassis.isValid() || !server.start())
        return false;
    Port port;
    port.setPortName(server.portName(0));
    if (!port.open(QIODevice::ReadWrite) || !SerialLink(&port).setupPort())
        return false;
    const TarselX::TransactionFabric fabric;
    const auto cancelled = std::make_shared<std::atomic_bool>(false);
    std::vector<double> durations;
    int bytes = 0;
    for (int i = 0; i < runs; ++i) {
        // Each run gets a new transaction, which the fabric hands over as a plain pointer and this
        // loop owns.
        std::unique_ptr<Interfaces::GetAllDeviceInfo> read(fabric.createGetAllDeviceInfo());
        bool succeeded = false;
        QObject::connect(read.get(), &Interfaces::GetAllDeviceInfo::success,
                         [&succeeded] { succeeded = true; });
        // Without this, bytesExchanged would add up the requests of the earlier runs as well.
        chassis.clearReceived();
        QElapsedTimer timer;
        timer.start();
        read->run(&port, cancelled);
        // The flag can be read straight away because run() works in this thread and the signal
        // calls the lambda directly.
        if (!succeeded)
            return false;
        durations.push_back(timer.nsecsElapsed() / 1e6);
        // Overwritten in each run: the last run's count stands for all of them, which holds as
        // long as every read makes the same requests.
        bytes = bytesExchanged(chassis);
    }
    const double wire = bytes * BitsPerByte / LinkTiming::ApplicationBaud * 1e3;
    const double median = percentile(durations, 0.5);
    const double p99 = percentile(durations, 0.99);
    out << QStringLiteral("  GetAllDeviceInfo through %1 %8: %2 bytes, wire %3 ms: "
                          "median %4 ms = %5, 99th percentile %6 ms = %7\n")
               .arg(mode == Ser2Net::Raw ? "socket://" : "rfc2217://", -10)
               .arg(bytes)
               .arg(wire, 0, 'f', 2)
               .arg(median, 0, 'f', 2)
               .arg(median / wire, 0, 'f', 3)
               .arg(p99, 0, 'f', 2)
               .arg(p99 / wire, 0, 'f', 3)
               .arg(serverSetup == Ser2Net::Recommended ? "recommended set-up"
                                                        : "ser2net's defaults");
    return true;
}

// `blocks` and `blockSize` must be those the file was generated with: the end of the transfer is
// recognised by the block number, and the wire time is worked out from both.
bool firmware(QTextStream &out, const QString &file, int blocks, int blockSize)
{
    Sim::ChassisSetup setup = Sim::ChassisSetup::blank(Sim::Model::TarselX);
    setup.living = false;
    setup.pacing = Sim::Pacing::LineSpeed;
    setup.boot.bootTimeMs = 0;
    // Must exceed the time of a block packet on the paced line: the 264 data bytes alone take
    // 68.75 ms at 38400 baud.
    setup.boot.loaderWaitMs = 500;
    Sim::SimulatedChassis chassis(setup);
    Ser2Net server({{Ser2Net::Telnet, chassis.slavePath()}});
    if (!chassis.expectFirmware(file) || !server.start())
        return false;
    Port port;
    port.setPortName(server.portName(0));
    if (!port.open(QIODevice::ReadWrite) || !SerialLink(&port).setupPort())
        return false;
    // The inner parentheses make this a variable; without them the line would declare a function
    // taking a FirmwareFile.
    TarselX::UpdateFirmware update((FirmwareFile(file)));
    QElapsedTimer clock;
    // -1 means that the moment was not seen. Both are set by the lambdas below while run() is
    // working.
    qint64 startNs = -1;
    qint64 endNs = -1;
    QObject::connect(&update, &TarselX::UpdateFirmware::statusChanged,
                     [&](Interfaces::UpdateFirmware::Status status) {
                         if (status == Interfaces::UpdateFirmware::Flash)
                             startNs = clock.nsecsElapsed();
                     });
    QObject::connect(&update, &TarselX::UpdateFirmware::progressChanged, [&](int value) {
        // Progress counts blocks from 0, so for 32 blocks the last one reports 31. A value that
        // comes before the transfer phase is ignored.
        if (startNs >= 0 && value == blocks - 1)
            endNs = clock.nsecsElapsed();
    });
    bool succeeded = false;
    QObject::connect(&update, &TarselX::UpdateFirmware::success, [&] { succeeded = true; });
    clock.start();
    update.run(&port, std::make_shared<std::atomic_bool>(false));
    int sent = 0;
    // Adds 1 for each block packet, repeated ones included.
    for (const Sim::ReceivedMessage &message : chassis.received())
        sent += message.kind == Sim::ReceivedMessage::BlockPacket;
    // A successful update still gives no result if the start or the end of the transfer was
    // missed, as the difference would be meaningless.
    if (!succeeded || startNs < 0 || endNs <= startNs)
        return false;
    // Packets and their acknowledgements go by the number sent, requests by the number of blocks,
    // so a repeated packet lengthens the wire time too. With 6 bytes of overhead and boot packets
    // of 12 bytes, 32 blocks of 264 bytes sent once make 9408 bytes, or 2450 ms at 38400 baud.
    const qint64 bytes = qint64(sent) * (blockSize + BootLoader::BlockOverhead)
        + qint64(sent) * BootLoader::PacketSize + qint64(blocks) * BootLoader::PacketSize;
    const double wire = bytes * BitsPerByte / LinkTiming::BootLoaderBaud * 1e3;
    const double transfer = (endNs - startNs) / 1e6;
    out << QStringLiteral("  firmware through rfc2217://: %1 blocks of %2 bytes (%3 sent), "
                          "transfer %4 ms, wire %5 ms, ratio %6\n")
               .arg(blocks)
               .arg(blockSize)
               .arg(sent)
               .arg(transfer, 0, 'f', 1)
               .arg(wire, 0, 'f', 1)
               .arg(transfer / wire, 0, 'f', 3);
    return true;
}

// A listening socket whose queue of connections is full: the kernel drops further connection
// requests, as a host that does not answer does.
struct SilentHost
{
    // Leaves `port` at 0 if the socket cannot be bound, made to listen or asked for its address,
    // which is how the caller notices a failure.
    SilentHost()
    {
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The address asks for port 0, so the kernel picks a free one; getsockname then writes it
        // back into `address`, which the connections below use as well.
        if (::bind(listener, reinterpret_cast<sockaddr *>(&address), length) != 0
            || ::listen(listener, 0) != 0
            || ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return;
        port = ntohs(address.sin_port);
        // Nothing ever accepts these connections, so they fill the shortest queue that listen can
        // be asked for. They are non-blocking because those that no longer fit would otherwise
        // hold up the constructor.
        for (int i = 0; i < 4; ++i) {
            const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(client, reinterpret_cast<sockaddr *>(&address), length);
            fillers.push_back(client);
        }
    }
    // The fillers have to stay open until here, since they are what keeps the queue full.
    ~SilentHost()
    {
        for (int fd : fillers)
            ::close(fd);
        ::close(listener);
    }
    int listener = -1;
    quint16 port = 0;
    std::vector<int> fillers;
};

// A pass counts if it finds exactly the four chassis, so a missed chassis and a silent host taken
// for one both fail the measurement.
bool search(QTextStream &out, int runs)
{
    std::vector<std::unique_ptr<Sim::SimulatedChassis>> chassis;
    QVector<Ser2Net::Entry> entries;
    // Even entries are a Tarsel-X behind a raw port, odd ones a Tarsel behind a telnet port, so
    // both models and both protocols take part.
    for (int i = 0; i < 4; ++i) {
        chassis.push_back(std::make_unique<Sim::SimulatedChassis>(i % 2 ? Sim::Model::Tarsel
                                                                        : Sim::Model::TarselX));
        entries.push_back({i % 2 ? Ser2Net::Telnet : Ser2Net::Raw, chassis.back()->slavePath()});
    }
    Ser2Net server(entries);
    SilentHost silent;
    if (!server.start() || silent.port == 0)
        return false;
    QStringList ports;
    // Live and silent ports alternate, and all four silent entries name the same host and port.
    for (int i = 0; i < 4; ++i) {
        ports << server.portName(i);
        ports << QStringLiteral("socket://127.0.0.1:%1").arg(silent.port);
    }
    std::vector<double> durations;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        const auto found = DeviceSearch::searchOnce(PortCatalog::fixed(ports));
        // Read before `found` goes out of scope, so letting go of the devices found is not part of
        // the time.
        durations.push_back(timer.nsecsElapsed() / 1e6);
        if (found.size() != 4)
            return false;
    }
    const double median = percentile(durations, 0.5);
    out << QStringLiteral("  search pass over 8 server ports, 4 silent hosts: median %1 ms = %2 "
                          "identification windows (max %3 ms)\n")
               .arg(median, 0, 'f', 0)
               .arg(median / LinkTiming::IdentificationWindowMs, 0, 'f', 2)
               .arg(*std::max_element(durations.begin(), durations.end()), 0, 'f', 0);
    return true;
}

// Forwards connections to a server port, holding the bytes of each direction for half the
// round-trip time. Lives on a thread of its own with an event loop.
class DelayProxy : public QObject
{
public:
    // Half the round trip is an integer division, so an odd number of milliseconds loses one. The
    // proxy is ready for connections once the constructor returns.
    DelayProxy(quint16 upstream, int roundTripMs)
        : upstream(upstream)
        , oneWayMs(roundTripMs / 2)
    {
        // The calls and connections that use this object as their context then run on the proxy's
        // thread, so the delays go on while the measuring thread is blocked in a search or a read.
        moveToThread(&thread);
        thread.start();
        // The server has to be created on the thread that serves it. Blocking until that is done
        // also means that `listening` is set before another thread can call port().
        QMetaObject::invokeMethod(
            this, [this] { listen(); }, Qt::BlockingQueuedConnection);
    }
    ~DelayProxy() override
    {
        // The server and its sockets must be deleted on their own thread while its event loop
        // still runs, so this comes before quit(). The client sockets are children of the server
        // and the upstream sockets children of the clients, so the reset removes them all.
        QMetaObject::invokeMethod(
            this, [this] { server.reset(); }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }
    quint16 port() const { return listening; }

private:
    void listen()
    {
        server = std::make_unique<QTcpServer>();
        server->listen(QHostAddress::LocalHost, 0);
        listening = server->serverPort();
        // The connection itself is accepted at once; what is delayed is the bytes and the closing.
        // One round trip therefore means half of it for a request and half for its reply.
        connect(server.get(), &QTcpServer::newConnection, this, [this] {
            QTcpSocket *client = server->nextPendingConnection();
            auto *up = new QTcpSocket(client);
            up->connectToHost(QHostAddress::LocalHost, upstream);
            forward(client, up);
            forward(up, client);
        });
    }
    // Carries one direction; a connection needs two calls with the ends swapped. `to` is the
    // context of both connections and timers, so nothing is written to a socket that has been
    // deleted.
    void forward(QTcpSocket *from, QTcpSocket *to)
    {
        connect(from, &QTcpSocket::readyRead, to, [this, from, to] {
            const QByteArray bytes = from->readAll();
            // Each chunk has a timer of its own, so chunks overlap in flight as on a long line and
            // the delay does not limit the throughput. The delay must be the same for all of them,
            // or bytes could overtake each other.
            QTimer::singleShot(oneWayMs, Qt::PreciseTimer, to, [to, bytes] { to->write(bytes); });
        });
        connect(from, &QTcpSocket::disconnected, to, [this, to] {
            // Closing is held back as long as the data, so the last bytes are passed on before the
            // other end is closed.
            QTimer::singleShot(oneWayMs, Qt::PreciseTimer, to, [to] { to->disconnectFromHost(); });
        });
    }

    QThread thread;
    std::unique_ptr<QTcpServer> server;
    const quint16 upstream;
    const int oneWayMs;
    // Written once on the proxy's thread during construction and not changed afterwards, so port()
    // needs no lock.
    quint16 listening = 0;
};

// A search or read that fails is a result here and is printed as such; false means that a chassis
// or its server could not be set up.
bool latency(QTextStream &out)
{
    for (const int roundTrip : {0, 200, 400, 500, 800, 950, 1100, 1500, 1900, 2100}) {
        out << QStringLiteral("  round trip %1 ms:").arg(roundTrip, 4);
        for (const Ser2Net::Mode mode : {Ser2Net::Raw, Ser2Net::Telnet}) {
            // A chassis and a server of its own each time: ser2net lets go of a device only a
            // moment after its client has gone.
            Sim::SimulatedChassis chassis(Sim::Model::TarselX);
            Ser2Net server({{mode, chassis.slavePath()}});
            if (!chassis.isValid() || !server.start())
                return false;
            DelayProxy proxy(server.tcpPort(0), roundTrip);
            // Names the proxy's port, not the server's, so that all traffic takes the delayed way.
            const QString name = QStringLiteral("%1://127.0.0.1:%2")
                                     .arg(mode == Ser2Net::Raw ? "socket" : "rfc2217")
                                     .arg(proxy.port());
            QElapsedTimer timer;
            timer.start();
            auto found = DeviceSearch::searchOnce(PortCatalog::fixed({name}));
            const double searchMs = timer.nsecsElapsed() / 1e6;
            out << QStringLiteral("  %1 search %2 (%3 ms)")
                       .arg(mode == Ser2Net::Raw ? "socket://" : "rfc2217://")
                       .arg(found.empty() ? "no chassis" : "found")
                       .arg(searchMs, 0, 'f', 0);
            bool read = false;
            double readMs = 0;
            if (!found.empty()) {
                // On the connection the search made, as the window and the monitor do.
                auto *whole = TarselX::TransactionFabric().createGetAllDeviceInfo();
                // Atomic because the lambdas run in whichever thread emits the signals, while this
                // one waits.
                std::atomic_bool succeeded {false};
                std::atomic_bool ended {false};
                QObject::connect(whole, &Interfaces::GetAllDeviceInfo::success,
                                 [&succeeded] { succeeded = true; });
                QObject::connect(whole, &QObject::destroyed, [&ended] { ended = true; });
                timer.restart();
                found.front().invoker->enqueue(whole);
                // Waits for the destruction rather than for success, so a failed read ends the
                // wait too. Polling adds about a millisecond to the measured time.
                while (!ended)
                    QThread::msleep(1);
                readMs = timer.nsecsElapsed() / 1e6;
                read = succeeded;
            } else {
                // A connection of its own, without the search's windows, once the server has let
                // go of the search's (its end reaches the server half a round trip later).
                QThread::msleep(roundTrip + 300);
                Port port;
                port.setPortName(name);
                if (port.open(QIODevice::ReadWrite)) {
                    std::unique_ptr<Interfaces::GetAllDeviceInfo> whole(
                        TarselX::TransactionFabric().createGetAllDeviceInfo());
                    QObject::connect(whole.get(), &Interfaces::GetAllDeviceInfo::success,
                                     [&read] { read = true; });
                    timer.restart();
                    // The raw connection goes straight to the read. For telnet the port's set-up
                    // comes first, is part of the measured time and must succeed for the read to
                    // be tried. If the port does not open at all, the line shows a failed read of
                    // 0 ms.
                    if (mode == Ser2Net::Raw || SerialLink(&port).setupPort())
                        whole->run(&port, std::make_shared<std::atomic_bool>(false));
                    readMs = timer.nsecsElapsed() / 1e6;
                }
            }
            out << QStringLiteral(", full read %1 (%2 ms);")
                       .arg(read ? "read" : "failed")
                       .arg(readMs, 0, 'f', 0);
        }
        out << "\n";
        out.flush();
    }
    return true;
}

struct Load
{
    double cpuShare = 0;
    double rssMiB = 0;
    bool allFound = true;
};

// An empty list of ports gives the baseline: there is nothing to wait for, `allFound` is true at
// once, and the same window is measured.
Load measureMonitor(const QStringList &ports, int seconds)
{
    QTemporaryDir directory;
    MonitorProcess monitor(directory.path());
    QStringList arguments {QStringLiteral("--no-metrics-listen")};
    for (const QString &port : ports)
        arguments << QStringLiteral("--port") << port;
    monitor.start(arguments);
    // Has to match the text of the monitor's own event, so it stays in that language.
    const QString found = QStringLiteral("Найдено устройство");
    QElapsedTimer timer;
    timer.start();
    // Gives up after two minutes; `allFound` then tells the caller that the load is not that of
    // all the ports.
    while (monitor.countEvents(found) < ports.size() && timer.elapsed() < 120000)
        QThread::msleep(50);
    Load load;
    load.allFound = monitor.countEvents(found) == ports.size();
    QThread::sleep(2); // the first full reads are over
    const double cpuBefore = ProcessUsage::cpuSeconds(monitor.processId());
    QElapsedTimer wall;
    wall.start();
    QThread::sleep(unsigned(seconds));
    // CPU seconds used in the window over its real length: 0.6 s in 60 s is 0.01, printed as 1 %.
    load.cpuShare
        = (ProcessUsage::cpuSeconds(monitor.processId()) - cpuBefore) / (wall.elapsed() / 1000.0);
    // Both readings need the process alive, so they come before terminate().
    load.rssMiB = ProcessUsage::residentMiB(monitor.processId());
    monitor.terminate();
    return load;
}

// Takes two windows of `seconds`, one without ports and one with all of them, plus the time to
// find the chassis.
bool monitor(QTextStream &out, int seconds)
{
    constexpr int Count = 32;
    std::vector<std::unique_ptr<Sim::SimulatedChassis>> chassis;
    QVector<Ser2Net::Entry> entries;
    for (int i = 0; i < Count; ++i) {
        Sim::ChassisSetup setup = Sim::ChassisSetup::demo(Sim::Model::TarselX);
        // Numbers from 50000 to 50031 tell the otherwise equal chassis apart.
        setup.serialNumber = quint32(50000 + i);
        chassis.push_back(std::make_unique<Sim::SimulatedChassis>(setup));
        entries.push_back({i % 2 ? Ser2Net::Telnet : Ser2Net::Raw, chassis.back()->slavePath()});
    }
    Ser2Net server(entries);
    if (!server.start())
        return false;
    QStringList ports;
    for (int i = 0; i < Count; ++i)
        ports << server.portName(i);
    // The chassis and the server are already running during the baseline, so the two measurements
    // differ in the monitor's ports alone.
    const Load idle = measureMonitor({}, seconds);
    const Load loaded = measureMonitor(ports, seconds);
    if (!loaded.allFound)
        return false;
    out << QStringLiteral("  monitor, no chassis: %1 % of a core, %2 MiB; %3 chassis behind "
                          "ser2net: %4 %, %5 MiB; per chassis %6 % of a core, %7 MiB\n")
               .arg(idle.cpuShare * 100, 0, 'f', 3)
               .arg(idle.rssMiB, 0, 'f', 1)
               .arg(Count)
               .arg(loaded.cpuShare * 100, 0, 'f', 3)
               .arg(loaded.rssMiB, 0, 'f', 1)
               .arg((loaded.cpuShare - idle.cpuShare) * 100 / Count, 0, 'f', 3)
               .arg((loaded.rssMiB - idle.rssMiB) / Count, 0, 'f', 3);
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = app.arguments();
    // value(1) gives an empty string when there is no argument, so no check of the size is needed.
    if (args.value(1) == QLatin1String("latency"))
        return latency(out) ? 0 : 1;
    if (args.value(1) == QLatin1String("monitor"))
        return monitor(out, args.size() > 2 ? args.at(2).toInt() : 60) ? 0 : 1;
    // Sets the exchanges per mode; the firmware transfers and search passes below keep their fixed
    // numbers.
    const int runs = args.size() > 1 ? args.at(1).toInt() : 100;
    if (!Ser2Net::isInstalled()) {
        out << "ser2net is not installed\n";
        return 1;
    }
    out << "Through ser2net on 127.0.0.1:\n";
    out.flush();
    for (const Ser2Net::Setup setup : {Ser2Net::Recommended, Ser2Net::Defaults}) {
        // Stops at the first failure, so telnet is not tried after a failed raw exchange.
        if (!exchange(out, Ser2Net::Raw, setup, runs)
            || !exchange(out, Ser2Net::Telnet, setup, runs)) {
            out << "an exchange failed\n";
            return 1;
        }
        out.flush();
    }
    out.flush();
    // The directory and the firmware file in it are removed when main returns, so it must outlive
    // the transfers.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.bsk"));
    constexpr int Blocks = 32;
    constexpr int BlockSize = 264;
    if (!Sim::FirmwareImage::generate(Blocks, BlockSize, 0x1400).write(file))
        return 1;
    for (int i = 0; i < 3; ++i) {
        if (!firmware(out, file, Blocks, BlockSize)) {
            out << "the firmware update failed\n";
            return 1;
        }
        out.flush();
    }
    if (!search(out, 5)) {
        out << "the search did not find the four chassis\n";
        return 1;
    }
    out.flush();
    // The last part of a full run; the monitor part runs when asked for by name.
    if (!latency(out))
        return 1;
    return 0;
}
