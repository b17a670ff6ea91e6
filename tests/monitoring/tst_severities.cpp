// One severity for every state of a slot, whoever tells it: tarselctl check's status and exit
// code, the monitor's alarms, their SNMP objects and the severity labels of the shipped alert
// rules.

#include "ChassisAlarms.h"
#include "CtlRun.h"
#include "SimulatedChassis.h"
#include "TarselMib.h"

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

using Sim::ChassisSetup;
using Sim::SimulatedChassis;
using Sim::SlotSetup;

namespace {

// Builds one table row for each pairing of a slot fault with a place that reports it, and checks
// that both severity levels come out as expected. Each row puts a single fault on slot 4, either
// in a simulated chassis or straight into a reading, and brings the answer back as plain text.
// Command output, alarm numbers, an SNMP value and rule labels are all reduced to "warning" or
// "critical". Anything else comes back as a description of what was found, so the failed
// comparison shows it.
enum class Consumer { Check, Alarms, Snmp, Rules };

// The same index addresses the simulated chassis, the reading's slots and the slot number an alarm
// carries, so the three must count alike.
constexpr int FaultySlot = 4;

// Sets `flag` on the slot of the simulated chassis, or of a reading.
void setFlag(SimulatedChassis &chassis, ModuleStatusFlag flag)
{
    switch (flag) {
    case ModuleStatusFlag::LowSignal:
        chassis.setSignalLevel(FaultySlot, 30);
        break;
    case ModuleStatusFlag::Replaced:
        chassis.setModuleReplaced(FaultySlot, true);
        break;
    case ModuleStatusFlag::PllFailure:
        chassis.setPllFailure(FaultySlot, true);
        break;
    case ModuleStatusFlag::NotResponding:
        chassis.setNotResponding(FaultySlot, true);
        break;
    case ModuleStatusFlag::SlotFailure:
        chassis.setSlotFailure(FaultySlot, true);
        break;
    }
}

// Writes all five booleans, so exactly one is true afterwards, and keeps mostSeriousFlag in step
// with it. A reading with the two at odds would describe no single fault.
void setFlag(SlotReading &slot, ModuleStatusFlag flag)
{
    slot.lowSignal = flag == ModuleStatusFlag::LowSignal;
    slot.replaced = flag == ModuleStatusFlag::Replaced;
    slot.pllFailure = flag == ModuleStatusFlag::PllFailure;
    slot.notResponding = flag == ModuleStatusFlag::NotResponding;
    slot.slotFailure = flag == ModuleStatusFlag::SlotFailure;
    slot.mostSeriousFlag = int(flag);
}

// The metric that says the flag, as the alert rules read it.
QString metricOf(ModuleStatusFlag flag)
{
    switch (flag) {
    case ModuleStatusFlag::LowSignal:
        return QStringLiteral("tarsel_slot_low_signal");
    case ModuleStatusFlag::Replaced:
        return QStringLiteral("tarsel_slot_replaced");
    case ModuleStatusFlag::PllFailure:
        return QStringLiteral("tarsel_slot_pll_failure");
    case ModuleStatusFlag::NotResponding:
        return QStringLiteral("tarsel_slot_not_responding");
    case ModuleStatusFlag::SlotFailure:
        return QStringLiteral("tarsel_slot_slot_failure");
    }
    // Reached only by a value without a case above. A new flag needs its metric there: an empty
    // name would turn the pattern in ruleSeverities into bare word boundaries, which match nearly
    // any alert.
    return QString();
}

// The severity labels of the rules whose expression reads `metric`.
QStringList ruleSeverities(const QString &metric)
{
    QFile file(QStringLiteral(TARSEL_ALERT_RULES));
    // The text takes the place of a severity: as a single entry it passes the caller's size check
    // and then shows up in the failed comparison.
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("no rules file")};
    const QString rules = QString::fromUtf8(file.readAll());
    QStringList severities;
    // Piece 0 is whatever precedes the first alert, so the loop below starts at 1. Each later
    // piece runs from an alert's name to the next alert.
    const QStringList alerts = rules.split(QStringLiteral("- alert: "));
    // An underscore counts as a word character, so the boundaries keep tarsel_slot_replaced from
    // matching inside a longer name such as tarsel_slot_replaced_total. The whole alert block is
    // searched, not its expression alone.
    const QRegularExpression reads(QStringLiteral("\\b%1\\b").arg(metric));
    // The label must stand on a line of its own, with an unquoted value. If it is absent,
    // captured(1) adds an empty string, so the rule is still counted.
    const QRegularExpression severity(QStringLiteral("\\n\\s+severity: (\\w+)"));
    for (int i = 1; i < alerts.size(); ++i)
        if (reads.match(alerts.at(i)).hasMatch())
            severities << severity.match(alerts.at(i)).captured(1);
    return severities;
}

// What the consumer says of a slot with `flag`: "warning" or "critical", or what went wrong.
QString consumerSays(Consumer consumer, ModuleStatusFlag flag)
{
    switch (consumer) {
    case Consumer::Check: {
        ChassisSetup setup = ChassisSetup::blank(Sim::Model::TarselX);
        setup.serialNumber = 12345;
        setup.slots[0] = SlotSetup::vomarX(175250, 70, 60);
        // Both modules start with the same levels, 70 and 60, so the flag set below is the only
        // intended difference between them.
        setup.slots[FaultySlot] = SlotSetup::vomarX(183250, 70, 60);
        SimulatedChassis chassis(setup);
        setFlag(chassis, flag);
        QTemporaryDir work;
        const CtlResult result
            = runCtl(onlyPorts({}) << QStringLiteral("check") << chassis.slavePath(), work.path());
        const QString line = result.outLines().value(0);
        // Exit code and status word have to agree. Exit code 1 with a "TARSEL CRITICAL - " line
        // matches neither test and is returned as "exit 1: ..." with that line.
        if (result.exitCode == 1 && line.startsWith(QLatin1String("TARSEL WARNING - ")))
            return QStringLiteral("warning");
        if (result.exitCode == 2 && line.startsWith(QLatin1String("TARSEL CRITICAL - ")))
            return QStringLiteral("critical");
        return QStringLiteral("exit %1: %2").arg(result.exitCode).arg(line);
    }
    case Consumer::Alarms:
    case Consumer::Snmp: {
        ChassisMetrics::Known known;
        known.reading.model = QStringLiteral("Tarsel-X");
        known.reading.serial = QStringLiteral("PSN000012345");
        known.reading.up = true;
        // A reference, so setFlag changes the reading inside `known` that update() and rebuild()
        // are given later.
        SlotReading &slot = known.reading.slots[FaultySlot];
        slot.occupied = true;
        slot.type = QStringLiteral("Vomar-X");
        setFlag(slot, flag);
        ChassisAlarms alarms;
        // The severity alone: the holds before a fault becomes an alarm are tested elsewhere.
        alarms.setHolds(0);
        const auto changes = alarms.update({known}, QDateTime::currentDateTimeUtc());
        // The size is tested first because front() needs a non-empty list. One fault must give one
        // raised alarm on its own slot; a second alarm would leave it open whose severity is
        // compared.
        if (changes.size() != 1 || !changes.front().raised
            || changes.front().alarm.slot != FaultySlot)
            return QStringLiteral("%1 alarm changes").arg(changes.size());
        const ChassisAlarms::Alarm &alarm = changes.front().alarm;
        qint64 severity = qint64(alarm.severity);
        // Both consumers share the path up to here. For SNMP the number is then replaced by the
        // one in the notification, so a wrong conversion there fails only the SNMP row.
        if (consumer == Consumer::Snmp) {
            TarselMib mib;
            mib.rebuild({known}, alarms.active());
            // The last object of a notification is the alarm's severity.
            severity = mib.notificationObjects(alarm).back().value.number;
        }
        // X.733's numbers.
        if (severity == 6)
            return QStringLiteral("warning");
        if (severity == 3)
            return QStringLiteral("critical");
        return QStringLiteral("severity %1").arg(severity);
    }
    case Consumer::Rules: {
        const QStringList severities = ruleSeverities(metricOf(flag));
        // Exactly one rule may read the metric. Two rules give, for example, "rules:
        // warning,critical", and none gives "rules: " with nothing after it, so neither can equal
        // an expected severity.
        if (severities.size() != 1)
            return QStringLiteral("rules: %1").arg(severities.join(QLatin1Char(',')));
        return severities.constFirst();
    }
    }
    return QString();
}

} // namespace

// QTest stores both enums in its table columns as variants, which needs them declared as
// metatypes, at global scope and before addColumn and QFETCH use them.
Q_DECLARE_METATYPE(Consumer)
Q_DECLARE_METATYPE(ModuleStatusFlag)

class TestSeverities : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everyConsumerAgrees_data();
    void everyConsumerAgrees();
};

void TestSeverities::everyConsumerAgrees_data()
{
    QTest::addColumn<Consumer>("consumer");
    QTest::addColumn<ModuleStatusFlag>("flag");
    QTest::addColumn<QString>("expected");
    const std::pair<ModuleStatusFlag, const char *> flags[] = {
        {ModuleStatusFlag::LowSignal, "low signal"},
        {ModuleStatusFlag::Replaced, "replaced"},
        {ModuleStatusFlag::PllFailure, "PLL failure"},
        {ModuleStatusFlag::NotResponding, "not responding"},
        {ModuleStatusFlag::SlotFailure, "slot failure"},
    };
    const std::pair<Consumer, const char *> consumers[] = {
        {Consumer::Check, "check"},
        {Consumer::Alarms, "alarms"},
        {Consumer::Snmp, "SNMP"},
        {Consumer::Rules, "alert rules"},
    };
    for (const auto &flag : flags) {
        // The expected level is spelled out here instead of being taken from severityOf, so a
        // change in the model's table fails the comparison below.
        const bool critical = flag.first == ModuleStatusFlag::PllFailure
            || flag.first == ModuleStatusFlag::NotResponding
            || flag.first == ModuleStatusFlag::SlotFailure;
        // The model's table says the same.
        QCOMPARE(severityOf(flag.first),
                 critical ? StatusSeverity::Critical : StatusSeverity::Warning);
        // Five flags times four consumers make 20 rows, named like "PLL failure, SNMP".
        for (const auto &consumer : consumers)
            QTest::addRow("%s, %s", flag.second, consumer.second)
                << consumer.first << flag.first
                << QString::fromLatin1(critical ? "critical" : "warning");
    }
}

void TestSeverities::everyConsumerAgrees()
{
    QFETCH(Consumer, consumer);
    QFETCH(ModuleStatusFlag, flag);
    QFETCH(QString, expected);
    QCOMPARE(consumerSays(consumer, flag), expected);
}

// Starts a core application without a GUI, so no display is needed.
QTEST_GUILESS_MAIN(TestSeverities)
#include "tst_severities.moc"
