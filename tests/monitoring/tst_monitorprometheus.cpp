// End to end: Debian's Prometheus scrapes the real tarselctl monitor, which polls a simulated
// chassis, and evaluates the shipped alert rules; the test asks Prometheus' HTTP API what it
// knows.

#include "Device.h"
#include "Module.h"
#include "ModuleFabric.h"
#include "MonitorProcess.h"
#include "MonitoredRack.h"
#include "PrometheusServer.h"
#include "SimulatedChassis.h"

#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <cstring>

using Sim::SimulatedChassis;

namespace {

constexpr int IntervalMs = 500; // Prometheus' scrape and rule evaluation interval here
constexpr int AlertWaitMs = 30000;

// The dBµV the model makes of a raw level of the chassis' slot.
int levelDbuv(const SimulatedChassis &chassis, int slot, quint8 raw)
{
    Device device(std::make_shared<ModuleFabric>(), SearchDevice::TarselX);
    DeviceConfig config;
    const QByteArray bytes = chassis.configBytes();
    std::memcpy(&config, bytes.constData(), sizeof config);
    device.setConfig(config);
    return device.module(slot)->signalLevelOf(raw);
}

// The shipped rules with their holds cut to a second: the holds themselves are promtool's cases
// (tarsel-alerts.test.yml); here the rules meet real series, labels and joins.
QString rulesWithShortHolds(const QTemporaryDir &work)
{
    QFile shipped(QStringLiteral(TARSEL_ALERT_RULES));
    if (!shipped.open(QIODevice::ReadOnly))
        return QString();
    QByteArray rules = shipped.readAll();
    rules.replace("for: 1m", "for: 1s");
    const QString path = work.filePath(QStringLiteral("tarsel-alerts.yml"));
    QFile copy(path);
    if (!copy.open(QIODevice::WriteOnly) || copy.write(rules) != rules.size())
        return QString();
    return path;
}

double firstValue(const QJsonArray &result)
{
    if (result.isEmpty())
        return -1;
    return result.first().toObject().value("value").toArray().at(1).toString().toDouble();
}

} // namespace

class TestMonitorPrometheus : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void alertsReachPrometheus();
};

void TestMonitorPrometheus::alertsReachPrometheus()
{
    QTemporaryDir work;
    QVERIFY(work.isValid());
    auto chassis = std::make_unique<SimulatedChassis>(rack());
    QVERIFY2(chassis->isValid(), qPrintable(chassis->errorString()));
    const QString link = work.filePath(QStringLiteral("rack1"));
    QVERIFY(pointLink(link, chassis->slavePath()));

    const quint16 metricsPort = freeLoopbackPort();
    const QString listen = QStringLiteral("127.0.0.1:%1").arg(metricsPort);
    MonitorProcess monitor(work.path());
    monitor.start({QStringLiteral("--port"), link, QStringLiteral("--metrics-listen"), listen});

    const QString rules = rulesWithShortHolds(work);
    QVERIFY(!rules.isEmpty());
    PrometheusServer prometheus;
    QVERIFY2(prometheus.start({listen}, rules, IntervalMs), qPrintable(prometheus.errorString()));

    // The chassis is up, with its identity.
    const QString up = QStringLiteral("tarsel_chassis_up{serial=\"%1\"}").arg(Serial);
    QTRY_COMPARE_WITH_TIMEOUT(firstValue(prometheus.query(up)), 1.0, AlertWaitMs);
    const QJsonArray info = prometheus.query(QStringLiteral("tarsel_chassis_info"));
    QCOMPARE(info.size(), 1);
    QCOMPARE(info.first().toObject().value("metric").toObject().value("firmware").toString(),
             QStringLiteral("1.2.0.3"));

    // A level follows the simulator.
    const QString level
        = QStringLiteral("tarsel_slot_signal_level_dbuv{serial=\"%1\",slot=\"0\"}").arg(Serial);
    QTRY_COMPARE_WITH_TIMEOUT(firstValue(prometheus.query(level)),
                              double(levelDbuv(*chassis, 0, 70)), AlertWaitMs);
    chassis->setSignalLevel(0, 85);
    QVERIFY(levelDbuv(*chassis, 0, 85) != levelDbuv(*chassis, 0, 70));
    QTRY_COMPARE_WITH_TIMEOUT(firstValue(prometheus.query(level)),
                              double(levelDbuv(*chassis, 0, 85)), AlertWaitMs);

    // A module that stops responding fires its alert, with the chassis and the slot named.
    const QString notResponding = QStringLiteral("TarselSlotNotResponding");
    const QMap<QString, QString> slot4 {{QStringLiteral("serial"), Serial},
                                        {QStringLiteral("slot"), QStringLiteral("4")},
                                        {QStringLiteral("type"), QStringLiteral("Vomar-R")}};
    QVERIFY(!prometheus.isFiring(notResponding, {}));
    chassis->setNotResponding(4, true);
    QTRY_VERIFY_WITH_TIMEOUT(prometheus.isFiring(notResponding, slot4), AlertWaitMs);

    // A PLL failure in slot 0 fires its own alert there; each slot has only the alert of its own
    // fault, and the not-responding slot no PLL alert.
    const QString pllFailure = QStringLiteral("TarselSlotPllFailure");
    const QMap<QString, QString> slot0 {{QStringLiteral("serial"), Serial},
                                        {QStringLiteral("slot"), QStringLiteral("0")},
                                        {QStringLiteral("type"), QStringLiteral("Vomar-X")}};
    chassis->setPllFailure(0, true);
    QTRY_VERIFY_WITH_TIMEOUT(prometheus.isFiring(pllFailure, slot0), AlertWaitMs);
    QVERIFY(prometheus.isFiring(notResponding, slot4));
    QVERIFY(!prometheus.isFiring(pllFailure, slot4));
    QVERIFY(!prometheus.isFiring(notResponding, slot0));
    QVERIFY(!prometheus.isFiring(QStringLiteral("TarselSlotLowSignal"), {}));

    // Unplugged: the chassis goes down and fires.
    chassis->unplug();
    QTRY_COMPARE_WITH_TIMEOUT(firstValue(prometheus.query(up)), 0.0, AlertWaitMs);
    const QString chassisDown = QStringLiteral("TarselChassisDown");
    const QMap<QString, QString> rack1 {{QStringLiteral("serial"), Serial},
                                        {QStringLiteral("model"), QStringLiteral("Tarsel-X")}};
    QTRY_VERIFY_WITH_TIMEOUT(prometheus.isFiring(chassisDown, rack1), AlertWaitMs);

    // Plugged in again (another pseudo-terminal behind the same path): taken back, the alert ends.
    chassis = std::make_unique<SimulatedChassis>(rack());
    QVERIFY(pointLink(link, chassis->slavePath()));
    QTRY_COMPARE_WITH_TIMEOUT(firstValue(prometheus.query(up)), 1.0, AlertWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!prometheus.isFiring(chassisDown, {}), AlertWaitMs);

    QCOMPARE(monitor.terminate(), 0);
    QCOMPARE(monitor.countEvents(QStringLiteral("Найдено устройство Tarsel-X %1").arg(Serial)), 2);
}

QTEST_GUILESS_MAIN(TestMonitorPrometheus)
#include "tst_monitorprometheus.moc"
