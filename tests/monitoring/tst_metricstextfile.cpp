// The metrics file replaced whole on every write, never rewritten in place; and a chassis' age
// since its last answer in seconds, in the metrics and in the MIB alike.

#include "ChassisMetrics.h"
#include "MetricsTextfile.h"
#include "TarselMib.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <chrono>
#include <cmath>
#include <sys/stat.h>

namespace {

double sample(const QByteArray &exposition, const QByteArray &name)
{
    for (const QByteArray &line : exposition.split('\n'))
        if (line.startsWith(name + '{') || line.startsWith(name + ' '))
            return line.mid(line.lastIndexOf(' ') + 1).toDouble();
    return NAN;
}

ino_t inode(const QString &path)
{
    struct stat status
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

ChassisReading chassis(const QString &serial)
{
    ChassisReading reading;
    reading.model = QStringLiteral("Tarsel-X");
    reading.serial = serial;
    reading.port = QStringLiteral("/dev/ttyUSB0");
    return reading;
}

} // namespace

class TestMetricsTextfile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void replacedWhole();
    void ageInSeconds_data();
    void ageInSeconds();
};

void TestMetricsTextfile::replacedWhole()
{
    QTemporaryDir work;
    const QString path = work.filePath(QStringLiteral("tarsel.prom"));
    ChassisMetrics metrics;
    metrics.recordGoodPoll(chassis(QStringLiteral("PSN000000001")));
    MetricsTextfile textfile(metrics, path);
    QVERIFY2(textfile.write(), qPrintable(textfile.errorString()));
    // A collector that opened the file before the next write goes on reading what it opened,
    // whole: the next write is another file that takes the name.
    QFile reader(path);
    QVERIFY(reader.open(QIODevice::ReadOnly));
    const QByteArray first = reader.peek(1 << 20);
    QVERIFY(first.contains("serial=\"PSN000000001\""));
    const ino_t before = inode(path);
    for (int i = 2; i <= 40; ++i)
        metrics.recordGoodPoll(chassis(QStringLiteral("PSN%1").arg(i, 9, 10, QLatin1Char('0'))));
    QVERIFY2(textfile.write(), qPrintable(textfile.errorString()));
    QVERIFY(inode(path) != before);
    QCOMPARE(reader.readAll(), first);
    QFile again(path);
    QVERIFY(again.open(QIODevice::ReadOnly));
    const QByteArray second = again.readAll();
    QVERIFY(second.contains("serial=\"PSN000000040\""));
    QVERIFY(second.endsWith('\n'));
    // Nothing left beside it.
    QCOMPARE(QDir(work.path()).entryList(QDir::Files), QStringList {QStringLiteral("tarsel.prom")});
}

void TestMetricsTextfile::ageInSeconds_data()
{
    QTest::addColumn<int>("seconds");
    QTest::newRow("a minute and a half") << 90;
    QTest::newRow("three hours") << 3 * 3600;
}

void TestMetricsTextfile::ageInSeconds()
{
    QFETCH(int, seconds);
    ChassisMetrics metrics;
    ChassisMetrics::Known known;
    known.reading = chassis(QStringLiteral("PSN000051170"));
    known.lastGoodPoll = ChassisMetrics::Clock::now() - std::chrono::seconds(seconds);
    metrics.remember(known);
    // The test's own run adds a little; a unit off by a thousand cannot hide in that.
    const auto inSeconds = [seconds](double age) { return age >= seconds && age < seconds + 60; };
    for (const ChassisMetrics::Target target :
         {ChassisMetrics::Target::Http, ChassisMetrics::Target::Textfile}) {
        const double age
            = sample(metrics.render(target), "tarsel_chassis_last_good_poll_age_seconds");
        QVERIFY2(inSeconds(age), qPrintable(QString::number(age)));
    }
    TarselMib mib;
    mib.rebuild(metrics.readings(), {});
    int ages = 0;
    for (const TarselMib::Instance &instance : mib.instances()) {
        if (!instance.value.isAge)
            continue;
        ++ages;
        const qint64 age = TarselMib::ageSeconds(instance.value);
        QVERIFY2(inSeconds(double(age)), qPrintable(QString::number(age)));
    }
    QCOMPARE(ages, 1);
}

QTEST_GUILESS_MAIN(TestMetricsTextfile)
#include "tst_metricstextfile.moc"
