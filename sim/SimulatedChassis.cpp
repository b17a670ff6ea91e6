/*
 * Forwards the public calls on a simulated chassis to a ChassisThread, which gives access to the
 * engine holding the simulated state. Most methods pass a short callable to with(), which hands it
 * the engine and returns its result. This class therefore keeps no state or lock of its own, and
 * the thread safety of those calls rests on with(). Validity, the terminal path, unplugging and
 * line times are asked of the thread object directly. Each call is a separate visit, so the
 * chassis may move on between two of them.
 */
#include "SimulatedChassis.h"

#include "ChassisThread.h"
#include "FirmwareImage.h"

namespace Sim {

using Engine = ChassisEngine;

// Delegates to the setup constructor with the demo setup, so both ways of building a chassis
// create the thread object in one place.
SimulatedChassis::SimulatedChassis(Model model)
    : SimulatedChassis(ChassisSetup::demo(model))
{ }

SimulatedChassis::SimulatedChassis(const ChassisSetup &setup)
    : d(std::make_unique<ChassisThread>(setup))
{ }

// Defaulted here rather than in the header because unique_ptr needs the complete ChassisThread to
// delete it, and the header only forward-declares that class.
SimulatedChassis::~SimulatedChassis() = default;

bool SimulatedChassis::isValid() const
{
    return d->isValid();
}

QString SimulatedChassis::errorString() const
{
    return d->errorString();
}

QString SimulatedChassis::slavePath() const
{
    return d->slavePath();
}

Model SimulatedChassis::model() const
{
    return d->with([](Engine &e) { return e.model(); });
}

SimulatedChassis::State SimulatedChassis::state() const
{
    return d->with([](Engine &e) { return e.state(); });
}

// The arguments are captured by reference, as in the other setters, which holds only while with()
// finishes the callable before it returns. Deferring the callable would leave it with dangling
// references.
void SimulatedChassis::setSlot(int slot, const SlotSetup &setup)
{
    d->with([&](Engine &e) { e.setSlot(slot, setup); });
}

// The callable's deduced return type is a plain value, so the caller gets a SlotSetup of its own,
// not a reference into the engine that the chassis could change underneath it.
SlotSetup SimulatedChassis::slot(int slot) const
{
    return d->with([&](Engine &e) { return e.slot(slot); });
}

SlotSetup SimulatedChassis::storedSlot(int slot) const
{
    return d->with([&](Engine &e) { return e.storedSlot(slot); });
}

void SimulatedChassis::setControlModule(int slot)
{
    d->with([&](Engine &e) { e.setControlModule(slot); });
}

int SimulatedChassis::controlModule() const
{
    return d->with([](Engine &e) { return e.controlModule(); });
}

int SimulatedChassis::storedControlModule() const
{
    return d->with([](Engine &e) { return e.storedControlModule(); });
}

QByteArray SimulatedChassis::configBytes() const
{
    return d->with([](Engine &e) { return e.configBytes(); });
}

void SimulatedChassis::setSignalLevel(int slot, quint8 raw)
{
    d->with([&](Engine &e) { e.setSignalLevel(slot, raw); });
}

// With a living chassis this can differ from the value last given to setSignalLevel(), so exact
// comparisons need setLiving(false) first.
quint8 SimulatedChassis::signalLevel(int slot) const
{
    return d->with([&](Engine &e) { return e.signalLevel(slot); });
}

void SimulatedChassis::setThreshold(int slot, quint8 raw)
{
    d->with([&](Engine &e) { e.setThreshold(slot, raw); });
}

quint8 SimulatedChassis::threshold(int slot) const
{
    return d->with([&](Engine &e) { return e.threshold(slot); });
}

void SimulatedChassis::setNotResponding(int slot, bool on)
{
    d->with([&](Engine &e) { e.setNotResponding(slot, on); });
}

void SimulatedChassis::setPllFailure(int slot, bool on)
{
    d->with([&](Engine &e) { e.setPllFailure(slot, on); });
}

void SimulatedChassis::setSlotFailure(int slot, bool on)
{
    d->with([&](Engine &e) { e.setSlotFailure(slot, on); });
}

void SimulatedChassis::setModuleReplaced(int slot, bool on)
{
    d->with([&](Engine &e) { e.setModuleReplaced(slot, on); });
}

void SimulatedChassis::freezeWordErrors(int slot, bool on)
{
    d->with([&](Engine &e) { e.freezeWordErrors(slot, on); });
}

// One visit fetches all six masks together, so current and latched bits can be compared with each
// other. With only slot 3 not responding, for example, notResponding is 0x0008.
SimulatedChassis::ErrorMasks SimulatedChassis::errors() const
{
    return d->with([](Engine &e) { return e.errors(); });
}

void SimulatedChassis::clearLatchedErrors()
{
    d->with([](Engine &e) { e.clearLatchedErrors(); });
}

void SimulatedChassis::setRds(int slot, bool on)
{
    d->with([&](Engine &e) { e.setRds(slot, on); });
}

void SimulatedChassis::setStereo(int slot, bool on)
{
    d->with([&](Engine &e) { e.setStereo(slot, on); });
}

bool SimulatedChassis::rds(int slot) const
{
    return d->with([&](Engine &e) { return e.rds(slot); });
}

bool SimulatedChassis::stereo(int slot) const
{
    return d->with([&](Engine &e) { return e.stereo(slot); });
}

void SimulatedChassis::setSerialNumber(quint32 serialNumber)
{
    d->with([&](Engine &e) { e.setSerialNumber(serialNumber); });
}

quint32 SimulatedChassis::serialNumber() const
{
    return d->with([](Engine &e) { return e.serialNumber(); });
}

void SimulatedChassis::setFirmwareVersion(quint16 version)
{
    d->with([&](Engine &e) { e.setFirmwareVersion(version); });
}

quint16 SimulatedChassis::firmwareVersion() const
{
    return d->with([](Engine &e) { return e.firmwareVersion(); });
}

void SimulatedChassis::setHardwareId(quint16 model, quint8 revision, quint8 variant)
{
    d->with([&](Engine &e) { e.setHardwareId(model, revision, variant); });
}

void SimulatedChassis::setLiving(bool living)
{
    d->with([&](Engine &e) { e.setLiving(living); });
}

bool SimulatedChassis::isLiving() const
{
    return d->with([](Engine &e) { return e.isLiving(); });
}

void SimulatedChassis::setSeed(quint32 seed)
{
    d->with([&](Engine &e) { e.setSeed(seed); });
}

void SimulatedChassis::setPacing(Pacing pacing)
{
    d->with([&](Engine &e) { e.setPacing(pacing); });
}

Pacing SimulatedChassis::pacing() const
{
    return d->with([](Engine &e) { return e.pacing(); });
}

void SimulatedChassis::setBootSetup(const BootSetup &setup)
{
    d->with([&](Engine &e) { e.setBootSetup(setup); });
}

BootSetup SimulatedChassis::bootSetup() const
{
    return d->with([](Engine &e) { return e.bootSetup(); });
}

bool SimulatedChassis::expectFirmware(const QString &path, QString *error)
{
    FirmwareImage image;
    // The file is read before the engine is visited, so disk access does not hold up the chassis,
    // and a failed read leaves the expected firmware as it was. `error` goes to read() unchanged,
    // including the nullptr default.
    if (!FirmwareImage::read(path, &image, error))
        return false;
    d->with([&](Engine &e) { e.expectFirmware(image); });
    return true;
}

int SimulatedChassis::blocksAccepted() const
{
    return d->with([](Engine &e) { return e.blocksAccepted(); });
}

int SimulatedChassis::flashCount() const
{
    return d->with([](Engine &e) { return e.flashCount(); });
}

int SimulatedChassis::rebootCount() const
{
    return d->with([](Engine &e) { return e.rebootCount(); });
}

void SimulatedChassis::setSilent(bool silent)
{
    d->with([&](Engine &e) { e.setSilent(silent); });
}

bool SimulatedChassis::isSilent() const
{
    return d->with([](Engine &e) { return e.isSilent(); });
}

void SimulatedChassis::dropReplies(int count)
{
    d->with([&](Engine &e) { e.dropReplies(count); });
}

void SimulatedChassis::setReplyDelay(int msecs)
{
    d->with([&](Engine &e) { e.setReplyDelay(msecs); });
}

void SimulatedChassis::setNoise(const QByteArray &bytes, int replies)
{
    d->with([&](Engine &e) { e.setNoise(bytes, replies); });
}

void SimulatedChassis::corruptChecksums(int replies)
{
    d->with([&](Engine &e) { e.corruptChecksums(replies); });
}

void SimulatedChassis::wrongCommandBytes(int replies)
{
    d->with([&](Engine &e) { e.wrongCommandBytes(replies); });
}

void SimulatedChassis::wrongDataCounts(int replies)
{
    d->with([&](Engine &e) { e.wrongDataCounts(replies); });
}

void SimulatedChassis::forceConfigStatus(quint8 status, int replies)
{
    d->with([&](Engine &e) { e.forceConfigStatus(status, replies); });
}

void SimulatedChassis::setBootFault(BootFault fault, int block, int times)
{
    // The time is taken inside the callable, so it is the moment the engine handles the change and
    // not an earlier one from before with() got access. The same goes for powerCycle() and
    // clearFaults().
    d->with([&](Engine &e) { e.setBootFault(fault, block, times, Engine::Clock::now()); });
}

void SimulatedChassis::powerCycle()
{
    d->with([&](Engine &e) { e.powerCycle(Engine::Clock::now()); });
}

// Goes to the thread object instead of through with(), unlike the fault switches, because it ends
// the pseudo-terminal itself and not just the engine's behaviour.
void SimulatedChassis::unplug()
{
    d->unplug();
}

// Derived from state(), so there is no separate flag that could disagree with it.
bool SimulatedChassis::isUnplugged() const
{
    return state() == State::Unplugged;
}

void SimulatedChassis::clearFaults()
{
    d->with([](Engine &e) { e.clearFaults(Engine::Clock::now()); });
}

// Returns a list by value, so the caller can walk it while the chassis goes on recording. A
// receivedCount() fetched separately may already be higher than this list's size.
QList<ReceivedMessage> SimulatedChassis::received() const
{
    return d->with([](Engine &e) { return e.received(); });
}

int SimulatedChassis::receivedCount() const
{
    return d->with([](Engine &e) { return e.receivedCount(); });
}

QList<quint8> SimulatedChassis::receivedCommands() const
{
    return d->with([](Engine &e) { return e.receivedCommands(); });
}

void SimulatedChassis::clearReceived()
{
    d->with([](Engine &e) { e.clearReceived(); });
}

SimulatedChassis::LineTimes SimulatedChassis::lineTimes() const
{
    return d->lineTimes();
}

} // namespace Sim
