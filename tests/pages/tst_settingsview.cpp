#include "ChassisConnection.h"
#include "ConfigViewModel.h"
#include "EventLog.h"
#include "MiniView.h"
#include "Module.h"
#include "ModuleFabric.h"
#include "NameRepository.h"
#include "SettingsView.h"
#include "SimulatedChassis.h"
#include "TransactionInvoker.h"
#include "tarsel/TransactionFabric.h"
#include "tarselx/TransactionFabric.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableView>
#include <memory>

Q_DECLARE_METATYPE(Sim::Model)

namespace {

// A simulated chassis, found by the program's search, and the page built for it the way the main
// window builds it. Files go to a temporary working directory.
struct Rig
{
    explicit Rig(Sim::Model model)
        : chassis(Sim::ChassisSetup::demo(model))
    {
        chassis.setLiving(false);
        QDir::setCurrent(dir.path());
        EventLog::setDefaultBaseDirectory(dir.path());
        names = std::make_shared<NameRepository>(new QFile(QStringLiteral("devices.xml")));
    }
    ~Rig()
    {
        page.reset();
        names.reset();
        EventLog::setDefaultBaseDirectory(QString());
        QDir::setCurrent(QCoreApplication::applicationDirPath());
    }

    bool connect()
    {
        DeviceContext context;
        context.invoker = connectToChassis(chassis.slavePath());
        if (!context.invoker)
            return false;
        context.moduleFabric = std::make_shared<ModuleFabric>();
        context.nameRepository = names;
        if (chassis.model() == Sim::Model::TarselX) {
            context.transactionFabric = std::make_shared<TarselX::TransactionFabric>();
            context.deviceType = SearchDevice::TarselX;
        } else {
            context.transactionFabric = std::make_shared<Tarsel::TransactionFabric>();
            context.deviceType = SearchDevice::Tarsel;
        }
        page = std::make_unique<SettingsView>(context);
        return true;
    }

    template<typename T>
    T *find(const char *name) const
    {
        return page->findChild<T *>(QLatin1String(name));
    }
    bool isLive() const { return find<QLineEdit>("name")->isEnabled(); }
    QAbstractItemModel *table() const { return find<QTableView>("configTable")->model(); }
    int levelReads() const
    {
        return chassis.receivedCommands().count(3); // signal levels
    }
    QString logText() const
    {
        QFile log(
            dir.filePath(QStringLiteral("logs/%1_%2.log")
                             .arg(page->device.serialNumberText(),
                                  QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")))));
        return log.open(QIODevice::ReadOnly | QIODevice::Text)
            ? QString::fromLocal8Bit(log.readAll())
            : QString();
    }

    QTemporaryDir dir;
    Sim::SimulatedChassis chassis;
    std::shared_ptr<NameRepository> names;
    std::unique_ptr<SettingsView> page;
};

// The first slot holding a module the page can show.
int firstModuleSlot(const Device &device)
{
    for (int slot = 0; slot < 16; ++slot)
        if (!device.module(slot)->isStub())
            return slot;
    return -1;
}

} // namespace

class TestSettingsView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void inertBeforeFirstAnswer();
    void fullRead_data();
    void fullRead();
    void pollsAfterEachAnswer();
    void moduleErrorShowsEverywhereAndIsLogged();
    void tarselWithoutSignalKeepsItsLogSteady();
    void silentChassisIsReportedGoneOnce();
    void nameEditReachesStore();
};

void TestSettingsView::inertBeforeFirstAnswer()
{
    Rig rig(Sim::Model::TarselX);
    QVERIFY(rig.connect());
    rig.chassis.setSilent(true);
    QVERIFY(!rig.isLive());
    for (const char *name :
         {"configTable", "name", "createBackupBtn", "restoreBackupBtn", "saveChangesBtn",
          "updateFirmwareBtn", "serialNumber", "softwareVersion"})
        QVERIFY2(!rig.find<QWidget>(name)->isEnabled(), name);
    QCOMPARE(rig.find<QLineEdit>("name")->text(), QStringLiteral("Н/Д"));
    QCOMPARE(rig.find<QLabel>("serialNumber")->text(), QStringLiteral("Н/Д"));
    QCOMPARE(rig.find<QLabel>("softwareVersion")->text(), QStringLiteral("Н/Д"));
    QCOMPARE(rig.find<QLineEdit>("name")->maxLength(), 50);
}

void TestSettingsView::fullRead_data()
{
    QTest::addColumn<Sim::Model>("model");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("columns");
    QTest::newRow("Tarsel-X") << Sim::Model::TarselX << "PSN000004321"
                              << "Tarsel-X" << 7;
    QTest::newRow("Tarsel") << Sim::Model::Tarsel << "04321"
                            << "Tarsel" << 6;
}

void TestSettingsView::fullRead()
{
    QFETCH(Sim::Model, model);
    QFETCH(QString, serial);
    QFETCH(QString, type);
    QFETCH(int, columns);
    Rig rig(model);
    rig.chassis.setSerialNumber(4321);
    rig.chassis.setFirmwareVersion(0x1A05);
    QVERIFY(rig.connect());
    QTRY_VERIFY_WITH_TIMEOUT(rig.isLive(), 3000);

    QCOMPARE(rig.page->property("type").toString(), type);
    QCOMPARE(rig.find<QLineEdit>("name")->text(), QStringLiteral("Новое устройство #1"));
    QCOMPARE(rig.find<QLabel>("serialNumber")->text(), serial);
    const bool tarselX = model == Sim::Model::TarselX;
    QCOMPARE(rig.find<QWidget>("softVerWrapper")->isVisibleTo(rig.page.get()), tarselX);
    QCOMPARE(rig.find<QWidget>("deviceSoftwareVersionLabel")->isVisibleTo(rig.page.get()), tarselX);
    if (tarselX)
        QCOMPARE(rig.find<QLabel>("softwareVersion")->text(), QStringLiteral("1.10.0.5"));

    QAbstractItemModel *table = rig.table();
    QCOMPARE(table->columnCount(), columns);
    QCOMPARE(table->headerData(15, Qt::Vertical).toString(), QStringLiteral("15/F"));
    QCOMPARE(rig.find<QTableView>("configTable")->horizontalHeader()->sectionResizeMode(0),
             QHeaderView::Stretch);
    // Every row shows what the chassis holds in that slot.
    for (int slot = 0; slot < 16; ++slot) {
        const Sim::SlotSetup setup = rig.chassis.slot(slot);
        const QString typeText = table->index(slot, ConfigViewModel::TypeColumn).data().toString();
        if (!setup.isPresent()) {
            QCOMPARE(typeText, QStringLiteral("-"));
            continue;
        }
        QCOMPARE(typeText, rig.page->device.module(slot)->name());
        QCOMPARE(table->index(slot, ConfigViewModel::FrequencyColumn).data().toString(),
                 QString::number(setup.frequency / 1000.0, 'f', 2));
        QCOMPARE(table->index(slot, ConfigViewModel::DiagnosticColumn).data().toString(),
                 setup.diagnosticOff ? QStringLiteral("Выкл") : QStringLiteral("Вкл"));
    }
}

void TestSettingsView::pollsAfterEachAnswer()
{
    Rig rig(Sim::Model::TarselX);
    QVERIFY(rig.connect());
    QTRY_VERIFY_WITH_TIMEOUT(rig.isLive(), 3000);
    const int afterFullRead = rig.levelReads();
    QElapsedTimer timer;
    timer.start();
    QTRY_VERIFY_WITH_TIMEOUT(rig.levelReads() >= afterFullRead + 2, 3000);
    // Two polls, each 800 ms after the previous answer.
    QVERIFY2(timer.elapsed() >= 1500, qPrintable(QString::number(timer.elapsed())));
    const QList<quint8> commands = rig.chassis.receivedCommands();
    QVERIFY(commands.contains(15)); // radio status is part of every poll
}

void TestSettingsView::moduleErrorShowsEverywhereAndIsLogged()
{
    Rig rig(Sim::Model::TarselX);
    QVERIFY(rig.connect());
    MiniView overview(&rig.page->device);
    QTRY_VERIFY_WITH_TIMEOUT(rig.isLive(), 3000);
    const int slot = firstModuleSlot(rig.page->device);
    QVERIFY(slot >= 0);
    const QModelIndex status = rig.table()->index(slot, ConfigViewModel::StatusColumn);
    auto *badge = overview.findChild<QLabel *>(QStringLiteral("deviceStatus"));
    QTRY_COMPARE(badge->text(), QStringLiteral("Норма"));

    rig.chassis.setNotResponding(slot, true);
    QTRY_COMPARE_WITH_TIMEOUT(status.data(Qt::BackgroundRole).value<QBrush>().color(),
                              QColor("#CC0000"), 3000);
    QCOMPARE(badge->text(), QStringLiteral("Ошибка"));
    const QString errorLine = QStringLiteral("Состояние модуля в слоте %1 (%2) изменилось: %3")
                                  .arg(slot)
                                  .arg(rig.page->device.module(slot)->name(),
                                       statusName(rig.page->device.module(slot)->status()));
    QVERIFY2(rig.logText().contains(errorLine), qPrintable(rig.logText()));

    rig.chassis.setNotResponding(slot, false);
    QTRY_COMPARE_WITH_TIMEOUT(status.data(Qt::BackgroundRole).value<QBrush>().color(),
                              QColor("#09A504"), 3000);
    QCOMPARE(badge->text(), QStringLiteral("Норма"));
    QVERIFY(rig.logText().endsWith(
        QStringLiteral("Состояние модуля в слоте %1 (%2) изменилось: %3\n")
            .arg(slot)
            .arg(rig.page->device.module(slot)->name(), statusName(ModuleStatus()))));
}

void TestSettingsView::tarselWithoutSignalKeepsItsLogSteady()
{
    Rig rig(Sim::Model::Tarsel);
    // Slot 0 holds a Vomar with diagnostics on; at level 0 it has a low signal.
    rig.chassis.setSignalLevel(0, 0);
    QVERIFY(rig.connect());
    QTRY_VERIFY_WITH_TIMEOUT(rig.isLive(), 3000);
    const auto changes = [&rig] {
        return rig.logText().count(QStringLiteral("Состояние модуля в слоте 0 (Vomar) изменилось"));
    };
    QVERIFY(
        rig.logText().contains(QStringLiteral("Модуль в слоте 0 (Vomar): Низкий уровень сигнала")));

    int reads = rig.levelReads();
    QTRY_VERIFY_WITH_TIMEOUT(rig.levelReads() >= reads + 4, 6000);
    QCOMPARE(changes(), 0);

    rig.chassis.setSignalLevel(0, 3);
    QTRY_COMPARE_WITH_TIMEOUT(changes(), 1, 3000);
    QVERIFY(rig.logText().endsWith(
        QStringLiteral("Состояние модуля в слоте 0 (Vomar) изменилось: Норма\n")));
    rig.chassis.setSignalLevel(0, 0);
    QTRY_COMPARE_WITH_TIMEOUT(changes(), 2, 3000);
    reads = rig.levelReads();
    QTRY_VERIFY_WITH_TIMEOUT(rig.levelReads() >= reads + 3, 5000);
    QCOMPARE(changes(), 2);
    QVERIFY(rig.logText().endsWith(
        QStringLiteral("Состояние модуля в слоте 0 (Vomar) изменилось: Низкий уровень сигнала\n")));
}

void TestSettingsView::silentChassisIsReportedGoneOnce()
{
    Rig rig(Sim::Model::TarselX);
    QVERIFY(rig.connect());
    QTRY_VERIFY_WITH_TIMEOUT(rig.isLive(), 3000);
    QSignalSpy gone(rig.page.get(), &SettingsView::disconnected);
    QVERIFY(gone.isValid());
    rig.chassis.setSilent(true);
    // The unanswered poll is sent twice and fails after its two deadlines.
    QVERIFY(gone.wait(6000));
    const int requests = rig.chassis.receivedCount();
    QTest::qWait(1200);
    QCOMPARE(gone.count(), 1);
    QCOMPARE(rig.chassis.receivedCount(), requests);
}

void TestSettingsView::nameEditReachesStore()
{
    Rig rig(Sim::Model::TarselX);
    QVERIFY(rig.connect());
    QTRY_VERIFY_WITH_TIMEOUT(rig.isLive(), 3000);
    rig.page->show();
    QVERIFY(QTest::qWaitForWindowExposed(rig.page.get()));
    auto *name = rig.find<QLineEdit>("name");
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, QString(60, QLatin1Char('x')));
    QCOMPARE(name->text().size(), 50);
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Studio <b>1</b>"));
    // A click on the page background commits the edit.
    QTest::mouseClick(rig.page.get(), Qt::LeftButton, {}, QPoint(2, 2));
    QCOMPARE(rig.page->device.name(), QStringLiteral("Studio <b>1</b>"));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(QStringLiteral("devices.xml")), 7000);
    QFile file(QStringLiteral("devices.xml"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString stored = QString::fromUtf8(file.readAll());
    QVERIFY2(stored.contains(QStringLiteral("Studio &lt;b>1&lt;/b>"))
                 || stored.contains(QStringLiteral("Studio &lt;b&gt;1&lt;/b&gt;")),
             qPrintable(stored));
}

QTEST_MAIN(TestSettingsView)
#include "tst_settingsview.moc"
