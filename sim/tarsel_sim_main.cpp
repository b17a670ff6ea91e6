// tarsel-sim: simulated Tarsel and Tarsel-X chassis on pseudo-terminals, and a ".bsk" firmware
// file writer. Run with --help for the usage.

#include "FirmwareImage.h"
#include "SetupFile.h"
#include "SimulatedChassis.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QStringList>
#include <QtCore/QTextStream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Runs simulated chassis from the command line, or writes one firmware file and exits. main()
// first looks for the firmware option and hands the whole argument list to writeFirmware();
// otherwise it collects setups, applies the living and pacing overrides, starts the chassis and
// reads standard input line by line. Console::run() picks a chassis by number and turns a line
// into calls on it, which need no event loop because a chassis works on a thread of its own.
// Normal output goes through the shared stream of out(), while start-up errors go to std::cerr
// with exit status 1 for a failed operation and 2 for bad arguments.
const char Usage[] = R"(Usage:
  tarsel-sim [--chassis tarsel,tarselx,...] [--config FILE] [--living on|off] [--pacing off|line]
  tarsel-sim --write-firmware FILE [--blocks N] [--block-size S] [--version 1.3.0.0]
             [--revisions 1,2]

Starts simulated chassis (by default one Tarsel and one Tarsel-X with demo slots) and prints the
pseudo-terminal each one is on. --config reads the chassis from a setup file (see
sim/samples/demo.ini). --write-firmware writes a firmware file and exits; the defaults (16 blocks
of 264 bytes, version 1.3.0.0, revision 1) match what a simulated boot loader expects.

Commands on standard input; a leading number picks the chassis (default 0), e.g. "1 silent on":
  list                          chassis, paths and states
  silent on|off                 stop answering / answer again
  drop N                        drop the next N replies
  delay MS                      answer MS milliseconds late
  noise HEX [N]                 send bytes HEX before the next N replies (all if N omitted);
                                "noise off" stops
  checksum N | command N | count N
                                wrong checksum / command byte / data count in the next N replies
  status S [N]                  answer the next N configuration exchanges with status S
  boot abort|badcrc|wrongack|pastend|neverboot|norequest|norestart|none [BLOCK] [TIMES]
                                boot loader fault at block BLOCK (TIMES -1: every time)
  expect FILE                   boot loader expects this firmware file
  unplug                        close the pseudo-terminal (cable pulled)
  power                         switch the chassis off and on again
  clear                         switch all faults off
  level SLOT RAW | threshold SLOT RAW
  notresp|pll|slotfail|replaced|rds|stereo SLOT on|off   (Tarsel-X only, as threshold,
                                firmware, boot and expect)
  living on|off | pacing off|line | serial N | firmware 1.2.0.3
  received [N]                  the last N frames and packets received (default 10)
  slots                         each module's type and frequency, working and stored
  quit
)";

using Sim::SimulatedChassis;

QTextStream &out()
{
    // One stream shared by all callers, so text from different functions stays in the order
    // written. It buffers: Console::run() flushes after a command, and what is left goes out when
    // the static is destroyed at exit.
    static QTextStream stream(stdout);
    return stream;
}

QString modelName(Sim::Model model)
{
    return model == Sim::Model::Tarsel ? QStringLiteral("Tarsel") : QStringLiteral("Tarsel-X");
}

QString stateName(SimulatedChassis::State state)
{
    switch (state) {
    case SimulatedChassis::State::Application:
        return QStringLiteral("application");
    case SimulatedChassis::State::BootLoader:
        return QStringLiteral("boot loader");
    case SimulatedChassis::State::Booting:
        return QStringLiteral("booting");
    case SimulatedChassis::State::Unplugged:
        return QStringLiteral("unplugged");
    }
    // Reached only for a value outside the four enumerators. Without a default label the compiler
    // can warn when a new state is not handled.
    return {};
}

bool parseSwitch(const QString &text, bool *on)
{
    // Case-sensitive. *on is written only when the word is recognised, so on failure the caller's
    // variable keeps its earlier value.
    if (text == QLatin1String("on") || text == QLatin1String("off")) {
        *on = text == QLatin1String("on");
        return true;
    }
    return false;
}

// Returns the word after option i and moves i onto it, so the caller's loop does not read the
// value as another option. The next word is taken as it is, even if it starts with dashes. With no
// word left it ends the process with status 2; main() has not started a chassis by then.
QString optionValue(const QStringList &args, int &i)
{
    if (i + 1 >= args.size()) {
        std::cerr << "tarsel-sim: " << qPrintable(args.at(i)) << " needs a value\n";
        std::exit(2);
    }
    return args.at(++i);
}

int writeFirmware(const QStringList &args)
{
    QString path;
    int blocks = 16;
    int blockSize = 264;
    // One hex digit per version part: 0x1300 is 1.3.0.0.
    quint16 version = 0x1300;
    QList<quint8> revisions {1};
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        bool ok = true;
        if (arg == QLatin1String("--write-firmware")) {
            path = optionValue(args, i);
        } else if (arg == QLatin1String("--blocks")) {
            blocks = optionValue(args, i).toInt(&ok);
            // A block packet carries the index in its low 12 bits, so 4096 blocks (indexes 0-4095)
            // are the most it can number.
            ok = ok && blocks >= 0 && blocks <= 4096;
        } else if (arg == QLatin1String("--block-size")) {
            blockSize = optionValue(args, i).toInt(&ok);
            // The size code shares the packet's 16-bit word with the index and has four bits. At
            // the upper limit it still fits: log2(65535 - 8) rounds down to 15. The default 264
            // gives log2(256) = 8.
            ok = ok && blockSize >= 1 && blockSize <= 65535;
        } else if (arg == QLatin1String("--version")) {
            ok = Sim::SetupFile::parseVersion(optionValue(args, i), &version);
        } else if (arg == QLatin1String("--revisions")) {
            // Drops the default revision 1, so that the option replaces the list instead of adding
            // to it.
            revisions.clear();
            for (const QString &r : optionValue(args, i).split(QLatin1Char(','))) {
                const uint n = r.toUInt(&ok);
                if (!ok || n > 255)
                    break;
                revisions << quint8(n);
            }
            ok = ok && revisions.size() <= 20;
        } else {
            ok = false;
        }
        // arg still refers to the option although optionValue() may have moved i on, so the
        // message names the option and not its value.
        if (!ok) {
            std::cerr << "tarsel-sim: bad argument " << qPrintable(arg) << "\n" << Usage;
            return 2;
        }
    }
    Sim::FirmwareImage image = Sim::FirmwareImage::generate(blocks, blockSize, version);
    // generate() takes no revisions, so they have to be set on the image before write().
    image.compatibleRevisions = revisions;
    QString error;
    if (!image.write(path, &error)) {
        std::cerr << "tarsel-sim: " << qPrintable(error) << "\n";
        return 1;
    }
    out() << path << ": " << blocks << " blocks of " << blockSize << " bytes, version "
          << Sim::SetupFile::versionText(image.version()) << "\n";
    out().flush();
    return 0;
}

// Carries out command lines on the chassis that main() owns. It keeps no state between lines;
// whatever a command changes lives in the chassis.
class Console
{
public:
    explicit Console(std::vector<std::unique_ptr<SimulatedChassis>> &chassis)
        : chassis(chassis)
    { }

    // Returns false on "quit".
    bool run(const QString &line);

private:
    void list();
    bool slotSwitch(SimulatedChassis &c, const QString &what, const QStringList &words);
    void showReceived(SimulatedChassis &c, int count);
    void showSlots(SimulatedChassis &c);

    // A reference, not a copy: the vector must outlive the console. The position in it is the
    // number the user types.
    std::vector<std::unique_ptr<SimulatedChassis>> &chassis;
};

void Console::list()
{
    for (size_t i = 0; i < chassis.size(); ++i) {
        SimulatedChassis &c = *chassis[i];
        out() << i << ": " << modelName(c.model()) << " serial " << c.serialNumber() << " on "
              << c.slavePath() << ", " << stateName(c.state());
        // Only a Tarsel-X reports a firmware version when identified.
        if (c.model() == Sim::Model::TarselX)
            out() << ", firmware " << Sim::SetupFile::versionText(c.firmwareVersion());
        out() << (c.isSilent() ? ", silent" : "") << ", " << c.receivedCount() << " received, "
              << c.flashCount() << " flashed\n";
    }
}

void Console::showReceived(SimulatedChassis &c, int count)
{
    // A copy of the record, so frames that arrive while it is printed do not disturb the loop.
    const QList<Sim::ReceivedMessage> all = c.received();
    // Starts `count` entries before the end, but not before the first: 25 entries with count 10
    // start at 15, 4 entries start at 0. A count of 0 prints nothing.
    for (int i = qMax(0, int(all.size()) - count); i < all.size(); ++i) {
        const Sim::ReceivedMessage &m = all.at(i);
        out() << m.msecs << " ms ";
        if (m.kind == Sim::ReceivedMessage::Frame)
            out() << "frame cmd " << m.command << " data " << m.payload.toHex(' ');
        else
            out() << "block " << m.blockIndex << " size code " << m.sizeCode << " ("
                  << m.payload.size() << " bytes)";
        out() << (m.intact ? "" : " DAMAGED") << "\n";
    }
}

void Console::showSlots(SimulatedChassis &c)
{
    // The default setup is built just to ask how many slots there are.
    for (int i = 0; i < int(Sim::ChassisSetup().slots.size()); ++i) {
        const Sim::SlotSetup working = c.slot(i);
        const Sim::SlotSetup stored = c.storedSlot(i);
        // Skipped only when both configurations are empty, so a module that was set but not saved,
        // or the reverse, is still listed.
        if (!working.isPresent() && !stored.isPresent())
            continue;
        out() << "slot " << i << ": type " << int(working.type) << ", " << working.frequency
              << " kHz (stored: type " << int(stored.type) << ", " << stored.frequency << " kHz)\n";
    }
}

// Handles the six "SLOT on|off" commands. words[0] is the command itself, since run() has already
// removed a leading chassis number. The caller must pass only those six names, because the last
// branch takes anything else as "stereo". False makes run() print its "?" line.
bool Console::slotSwitch(SimulatedChassis &c, const QString &what, const QStringList &words)
{
    bool ok = false;
    // value(1) gives an empty string when the word is missing, and toInt() then reports failure,
    // so missing and malformed slots are refused alike. A number outside 0-15 passes here and is
    // ignored by the chassis.
    const int slot = words.value(1).toInt(&ok);
    bool on = false;
    if (!ok || !parseSwitch(words.value(2), &on))
        return false;
    if (what == QLatin1String("notresp"))
        c.setNotResponding(slot, on);
    else if (what == QLatin1String("pll"))
        c.setPllFailure(slot, on);
    else if (what == QLatin1String("slotfail"))
        c.setSlotFailure(slot, on);
    else if (what == QLatin1String("replaced"))
        c.setModuleReplaced(slot, on);
    else if (what == QLatin1String("rds"))
        c.setRds(slot, on);
    else
        c.setStereo(slot, on);
    return true;
}

// What a Tarsel lacks: it reports a module's presence, diagnostics and level, nothing else. A
// command that would change nothing on it is refused, so that nobody believes a fault was made.
QString lackingOnTarsel(const QString &cmd)
{
    if (QStringList {QStringLiteral("notresp"), QStringLiteral("pll"), QStringLiteral("slotfail"),
                     QStringLiteral("replaced")}
            .contains(cmd))
        return QStringLiteral("a Tarsel reports no module faults (%1); nothing changed").arg(cmd);
    if (cmd == QLatin1String("rds") || cmd == QLatin1String("stereo"))
        return QStringLiteral("a Tarsel reports no radio status (%1); nothing changed").arg(cmd);
    if (cmd == QLatin1String("threshold"))
        return QStringLiteral("a Tarsel has no threshold levels; nothing changed");
    if (cmd == QLatin1String("firmware") || cmd == QLatin1String("boot")
        || cmd == QLatin1String("expect"))
        return QStringLiteral("a Tarsel has no firmware update (%1); nothing changed").arg(cmd);
    // An empty result means that the command may go ahead on a Tarsel; run() tests for that.
    return QString();
}

bool Console::run(const QString &line)
{
    QStringList words = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return true;
    size_t index = 0;
    bool numbered = false;
    // A first word that reads as a number selects the chassis and is removed, so the command is
    // words[0] either way: "1 silent on" gives index 1 and the words "silent", "on".
    const uint n = words.first().toUInt(&numbered);
    if (numbered) {
        index = n;
        words.removeFirst();
    }
    if (words.isEmpty())
        return true;
    // Must come before the vector is indexed. It applies to every command, so even "quit" with an
    // unknown number is answered with this message. Index 0 exists because main() starts at least
    // one chassis.
    if (index >= chassis.size()) {
        out() << "no chassis " << index << "\n";
        return true;
    }
    SimulatedChassis &c = *chassis[index];
    // Only the command ignores case. Arguments keep theirs, which file names need, so "silent ON"
    // is not accepted.
    const QString cmd = words.first().toLower();
    const QString arg = words.value(1);
    bool ok = true;
    bool on = false;
    // Reads word i as a number. A missing word gives the fallback and is no error; a malformed one
    // clears ok, which brings the "?" line at the end. ok is combined with its old value so that a
    // good second number does not hide a bad first one.
    const auto number = [&](int i, int fallback) {
        if (i >= words.size())
            return fallback;
        bool good = false;
        const int v = words.at(i).toInt(&good);
        ok = ok && good;
        return v;
    };
    // Tested ahead of the handlers so that nothing reaches the chassis. ok stays true, so this
    // reply is not followed by the general "?" line.
    if (c.model() == Sim::Model::Tarsel && !lackingOnTarsel(cmd).isEmpty()) {
        out() << "? " << lackingOnTarsel(cmd) << "\n";
    } else if (cmd == QLatin1String("quit") || cmd == QLatin1String("exit")) {
        return false;
    } else if (cmd == QLatin1String("help")) {
        out() << Usage;
    } else if (cmd == QLatin1String("list")) {
        list();
    } else if (cmd == QLatin1String("silent") && parseSwitch(arg, &on)) {
        c.setSilent(on);
    } else if (cmd == QLatin1String("drop")) {
        c.dropReplies(number(1, 1));
    } else if (cmd == QLatin1String("delay")) {
        c.setReplyDelay(number(1, 0));
    } else if (cmd == QLatin1String("noise")) {
        // An empty array is how setNoise() is told to stop.
        if (arg == QLatin1String("off"))
            c.setNoise({});
        else
            c.setNoise(QByteArray::fromHex(arg.toLatin1()), number(2, -1));
    } else if (cmd == QLatin1String("checksum")) {
        c.corruptChecksums(number(1, 1));
    } else if (cmd == QLatin1String("command")) {
        c.wrongCommandBytes(number(1, 1));
    } else if (cmd == QLatin1String("count")) {
        c.wrongDataCounts(number(1, 1));
    } else if (cmd == QLatin1String("status")) {
        // Without a number the status is 0, which lets exchanges through to the usual checks;
        // without a count it covers one exchange.
        c.forceConfigStatus(quint8(number(1, 0)), number(2, 1));
    } else if (cmd == QLatin1String("boot")) {
        static const QHash<QString, SimulatedChassis::BootFault> faults {
            {QStringLiteral("none"), SimulatedChassis::BootFault::None},
            {QStringLiteral("abort"), SimulatedChassis::BootFault::Abort},
            {QStringLiteral("badcrc"), SimulatedChassis::BootFault::BadCrc},
            {QStringLiteral("wrongack"), SimulatedChassis::BootFault::WrongAckIndex},
            {QStringLiteral("pastend"), SimulatedChassis::BootFault::RequestPastEnd},
            {QStringLiteral("neverboot"), SimulatedChassis::BootFault::NeverBoot},
            {QStringLiteral("norequest"), SimulatedChassis::BootFault::NoRequest},
            {QStringLiteral("norestart"), SimulatedChassis::BootFault::RestartRefused}};
        // Checked before the lookup because value() returns a default BootFault for an unknown
        // word, which is None, and a typing error would then clear the fault in force.
        ok = faults.contains(arg);
        if (ok)
            c.setBootFault(faults.value(arg), number(2, 0), number(3, -1));
    } else if (cmd == QLatin1String("expect")) {
        QString error;
        // The message from expectFirmware() already gives file and reason, so ok is left true and
        // the help hint stays out.
        if (!c.expectFirmware(arg, &error))
            out() << error << "\n";
    } else if (cmd == QLatin1String("unplug")) {
        c.unplug();
    } else if (cmd == QLatin1String("power")) {
        c.powerCycle();
    } else if (cmd == QLatin1String("clear")) {
        c.clearFaults();
    } else if (cmd == QLatin1String("level")) {
        // A missing slot becomes -1, which the chassis ignores like any number outside 0-15, so
        // slot 0 is not changed by accident.
        c.setSignalLevel(number(1, -1), quint8(number(2, 0)));
    } else if (cmd == QLatin1String("threshold")) {
        c.setThreshold(number(1, -1), quint8(number(2, 0)));
    } else if (QStringList {QStringLiteral("notresp"), QStringLiteral("pll"),
                            QStringLiteral("slotfail"), QStringLiteral("replaced"),
                            QStringLiteral("rds"), QStringLiteral("stereo")}
                   .contains(cmd)) {
        ok = slotSwitch(c, cmd, words);
    } else if (cmd == QLatin1String("living") && parseSwitch(arg, &on)) {
        c.setLiving(on);
    } else if (cmd == QLatin1String("pacing")
               && (arg == QLatin1String("off") || arg == QLatin1String("line"))) {
        c.setPacing(arg == QLatin1String("line") ? Sim::Pacing::LineSpeed : Sim::Pacing::Off);
    } else if (cmd == QLatin1String("serial")) {
        c.setSerialNumber(quint32(arg.toULong(&ok)));
    } else if (cmd == QLatin1String("firmware")) {
        quint16 version = 0;
        // The version is passed on only after it parsed, so a bad one leaves the chassis as it
        // was.
        ok = Sim::SetupFile::parseVersion(arg, &version);
        if (ok)
            c.setFirmwareVersion(version);
    } else if (cmd == QLatin1String("received")) {
        showReceived(c, number(1, 10));
    } else if (cmd == QLatin1String("slots")) {
        showSlots(c);
    } else {
        // Also reached by known commands whose "on|off" or "off|line" word is wrong, since that
        // word is part of their condition above.
        ok = false;
    }
    if (!ok)
        out() << "? " << line << " (help lists the commands)\n";
    // Needed when standard output is a pipe or file: a program driving the simulator would
    // otherwise wait for a reply still in the buffer.
    out().flush();
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    // Used for its argument list; exec() is not called, and the loop reading standard input may
    // block this thread.
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        out() << Usage;
        return 0;
    }
    // Found at any position, this option decides the mode. writeFirmware() then reads the
    // arguments afresh and refuses those meant for running chassis.
    if (args.contains(QStringLiteral("--write-firmware")))
        return writeFirmware(args);

    QList<Sim::ChassisSetup> setups;
    // Empty means the option was not given, so a setup keeps its own value; a plain bool could not
    // tell that from "off".
    std::optional<bool> living;
    std::optional<Sim::Pacing> pacing;
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (arg == QLatin1String("--chassis")) {
            // Setups are appended in command-line order, also when --chassis and --config are
            // mixed or repeated, and that order gives the chassis numbers.
            for (const QString &name : optionValue(args, i).split(QLatin1Char(','))) {
                const QString model = name.trimmed().toLower();
                if (model != QLatin1String("tarsel") && model != QLatin1String("tarselx")) {
                    std::cerr << "tarsel-sim: unknown model " << qPrintable(name) << "\n";
                    return 2;
                }
                setups << Sim::ChassisSetup::demo(
                    model == QLatin1String("tarsel") ? Sim::Model::Tarsel : Sim::Model::TarselX);
            }
        } else if (arg == QLatin1String("--config")) {
            QList<Sim::ChassisSetup> loaded;
            QString error;
            if (!Sim::SetupFile::load(optionValue(args, i), &loaded, &error)) {
                std::cerr << "tarsel-sim: " << qPrintable(error) << "\n";
                return 1;
            }
            setups << loaded;
        } else if (arg == QLatin1String("--living") || arg == QLatin1String("--pacing")) {
            const QString value = optionValue(args, i);
            bool on = false;
            // parseSwitch() runs only for --living, and a value that does not suit its option
            // falls through to the shared error below.
            if (arg == QLatin1String("--living") && parseSwitch(value, &on)) {
                living = on;
            } else if (arg == QLatin1String("--pacing")
                       && (value == QLatin1String("off") || value == QLatin1String("line"))) {
                pacing = value == QLatin1String("line") ? Sim::Pacing::LineSpeed : Sim::Pacing::Off;
            } else {
                std::cerr << "tarsel-sim: bad value " << qPrintable(value) << " for "
                          << qPrintable(arg) << "\n";
                return 2;
            }
        } else {
            std::cerr << "tarsel-sim: unknown argument " << qPrintable(arg) << "\n" << Usage;
            return 2;
        }
    }
    // Only when no setup was given: the Tarsel becomes chassis 0 and the Tarsel-X chassis 1.
    if (setups.isEmpty())
        setups << Sim::ChassisSetup::demo(Sim::Model::Tarsel)
               << Sim::ChassisSetup::demo(Sim::Model::TarselX);

    // Held by pointer because a SimulatedChassis can be neither copied nor moved, while a vector
    // has to move its elements when it grows.
    std::vector<std::unique_ptr<SimulatedChassis>> chassis;
    // Each setup is a copy, changed before its chassis is built. As all arguments are read by now,
    // --living and --pacing apply to every chassis wherever they stood on the command line.
    for (Sim::ChassisSetup setup : setups) {
        if (living)
            setup.living = *living;
        if (pacing)
            setup.pacing = *pacing;
        auto c = std::make_unique<SimulatedChassis>(setup);
        // The constructor reports a failed pseudo-terminal only this way. Returning destroys the
        // chassis already started.
        if (!c->isValid()) {
            std::cerr << "tarsel-sim: " << qPrintable(c->errorString()) << "\n";
            return 1;
        }
        chassis.push_back(std::move(c));
    }
    Console console(chassis);
    // Prints the pseudo-terminal paths at once, as the user needs them to connect a program.
    console.run(QStringLiteral("list"));

    std::string line;
    // Ends when input is closed, which leads to the wait below and keeps the chassis running;
    // "quit" returns instead and destroys them.
    while (std::getline(std::cin, line)) {
        if (!console.run(QString::fromStdString(line)))
            return 0;
    }
    // Without a console (input closed), serve until interrupted.
    for (;;)
        ::pause();
}
