/*
 * Runs a settings page against a simulated chassis and checks both ends: what the widgets, the
 * device model, the log and the message boxes show, and which frames the chassis received. A test
 * builds a Rig, prepares the chassis, connects, usually waits for the page to go live, then acts
 * and compares. Exchanges are asynchronous, so results are mostly awaited with the QTRY macros,
 * and several tests let further level polls pass before they assert that nothing was sent. A Rig
 * changes the working directory and the log directory of the whole process, so two of them must
 * not be alive at the same time.
 */
#include "AlarmHistoryModel.h"
#include "AlarmHistoryView.h"
#include "ChassisConnection.h"
#include "Commands.h"
#include "ConfigViewModel.h"
#include "EventLog.h"
#include "MessageBoxes.h"
#include "MiniView.h"
#include "Module.h"
#include "ModuleView.h"
#include "NameRepository.h"
#include "SettingsView.h"
#include "SimulatedChassis.h"
#include "TransactionInvoker.h"
#include "WrappingHeaderView.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTableView>
#include <memory>

// QFETCH and the data columns carry their values in QVariant, which needs the enum known to the
// meta-type system.
Q_DECLARE_METATYPE(Sim::Model)

namespace {

// A simulated chassis, found by the program's search, and the page built for it the way the main
// window builds it. Files go to a temporary working directory.
struct Rig
{
    // Only prepares the surroundings; there is no page until connect() has succeeded. Tests use
    // the gap between the two to change slots, levels or the log directory, so that the first read
    // already meets them.
    explicit Rig(Sim::Model model)
        : chassis(Sim::ChassisSetup::demo(model))
    {
        chassis.setLiving(false);
        // "devices.xml" below is a relative name, resolved against the working directory, so the
        // switch keeps the file inside the temporary directory.
        QDir::setCurrent(dir.path());
        EventLog::setDefaultBaseDirectory(dir.path());
        names = std::make_shared<NameRepository>(new QFile(QStringLiteral("devices.xml")));
    }
    // The page goes before the name repository that its context was built from. The working
    // directory is left here because dir is removed only after this body, and some platforms
    // refuse to delete a directory that is still current.
    ~Rig()
    {
        page.reset();
        names.reset();
        EventLog::setDefaultBaseDirectory(QString());
        QDir::setCurrent(QCoreApplication::applicationDirPath());
    }

    // Returns as soon as the page exists; its first full read is still to come, so callers wait
    // for isLive(). On false the page stays null and the helpers that go through it must not be
    // called, which is why tests wrap this in QVERIFY.
    bool connect()
    {
        DeviceContext context = DeviceContext::forEachModel(names).at(
            chassis.model() == Sim::Model::TarselX ? SearchDevice::TarselX : SearchDevice::Tarsel);
        context.invoker = connectToChassis(chassis.slavePath());
        if (!context.invoker)
            return false;
        page = std::make_unique<SettingsView>(context);
        return true;
    }

    // Gives null when the page has no child of that type and name. Most callers dereference the
    // result at once, so renaming a widget in the form crashes the test instead of failing it.
    template<typename T>
    T *find(const char *name) const
    {
        return page->findChild<T *>(QLatin1String(name));
    }
    // The name field serves as the ready flag: it is disabled until the chassis has answered and
    // enabled after the full read. Page must exist.
    bool isLive() const { return find<QLineEdit>("name")->isEnabled(); }
    QAbstractItemModel *table() const { return find<QTableView>("configTable")->model(); }
    // Also used as a clock: when this count has risen, another poll has reached the chassis, and
    // whatever was sent ahead of it has arrived too.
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
        return log.open(QIODevice::ReadOnly | QIODevice::Text) ? QString::fromUtf8(log.readAll())
                                                               : QString();
    }

    // Connects, waits for the full read and shows the page, so that it can be clicked.
    bool connectLive()
    {
        if (!connect())
            return false;
        page->show();
        // Both waits matter: a disabled table ignores clicks, and simulated mouse and focus events
        // need a window that is really on the screen.
        return QTest::qWaitFor([this] { return isLive(); }, 3000)
            && QTest::qWaitForWindowExposed(page.get());
    }
    // The click goes to the viewport because that is the widget in an item view that receives
    // mouse events, and visualRect() is in its coordinates. The row has to be within the visible
    // area.
    void clickRow(int slot) const
    {
        auto *table = find<QTableView>("configTable");
        const QRect cell = table->visualRect(table->model()->index(slot, 0));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    }
    QWidget *currentPage() const { return find<QStackedWidget>("stackedWidget")->currentWidget(); }
    // Null while the main page is showing, so a test for non-null also tells that a module page
    // has opened.
    ModuleView *modulePage() const { return qobject_cast<ModuleView *>(currentPage()); }
    // Data of the frames with this command the chassis received, in order.
    QList<QByteArray> received(quint8 command) const
    {
        QList<QByteArray> out;
        // The record holds other kinds of messages besides frames, so the kind is compared before
        // the command number.
        for (const Sim::ReceivedMessage &message : chassis.received())
            if (message.kind == Sim::ReceivedMessage::Frame && message.command == command)
                out << message.payload;
        return out;
    }
    // Types the value as an operator would. The text is made with the box's own locale, since a
    // fixed point would be refused where the decimal separator is a comma; 183.25 becomes "183,25"
    // there. Return finishes the edit.
    void typeFrequency(double mhz) const
    {
        auto *box = modulePage()->findChild<QDoubleSpinBox *>(QStringLiteral("frequency"));
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, box->locale().toString(mhz, 'f', 2));
        QTest::keyClick(box, Qt::Key_Return);
    }
    // Key events change a closed combo box the way an operator does, including the signals Qt
    // emits only for user action; setCurrentIndex() would not emit those. Taking the focus also
    // finishes an edit in the box that held it.
    void stepBox(const char *name, Qt::Key key) const
    {
        auto *box = modulePage()->findChild<QComboBox *>(QLatin1String(name));
        box->setFocus();
        QTest::keyClick(box, key);
    }

    // Declared first and so destroyed last, after everything that may still use files in it.
    QTemporaryDir dir;
    Sim::SimulatedChassis chassis;
    std::shared_ptr<NameRepository> names;
    // Null until connect() succeeds.
    std::unique_ptr<SettingsView> page;
};

// The first slot holding a module the page can show.
int firstModuleSlot(const Device &device)
{
    // Meaningful only after the full read, when the device knows its modules. Callers must check
    // for -1, the result when every slot is a stub.
    for (int slot = 0; slot < 16; ++slot)
        if (!device.module(slot)->isStub())
            return slot;
    return -1;
}

} // namespace

// Holds no data: each test makes its own Rig, so tests can be run singly or in any order. QtTest
// calls a slot ending in _data before its namesake and then runs the namesake once for each row.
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
    void logThatCannotBeCreatedIsShownInABox();
    void silentChassisIsReportedGoneOnce();
    void lostChassisIsLoggedOnce();
    void nameEditReachesStore();
    void rowClickOpensModulePageUntilBack_data();
    void rowClickOpensModulePageUntilBack();
    void moduleEditsSendTheRecordAsItWas();
    void keysOpenModulePageAndGoBack_data();
    void keysOpenModulePageAndGoBack();
    void volumeSentOncePerChange();
    void escapedEditSendsNothing_data();
    void escapedEditSendsNothing();
    void untypedFrequencySendsNothing_data();
    void untypedFrequencySendsNothing();
    void replacedModuleClosesItsPage();
    void thresholdChangeSendsAllSixteen();
    void tarselEditsStayInTheModel();
    void moduleSettingAnswers_data();
    void moduleSettingAnswers();
    void controlModuleFromOverview_data();
    void controlModuleFromOverview();
    void store_data();
    void store();
    void silentChassisOnStoreIsGone();
    void editWhileStoringStaysMarked_data();
    void editWhileStoringStaysMarked();
};

void TestSettingsView::inertBeforeFirstAnswer()
{
    Rig rig(Sim::Model::TarselX);
    QVERIFY(rig.connect());
    // The test does not return to the event loop between here and the checks, so no answer can
    // enable the page meanwhile.
    rig.chassis.setSilent(true);
    QVERIFY(!rig.isLive());
    for (const char *name :
         {"configTable", "name", "createBackupBtn", "restoreBackupBtn", "saveChangesBtn",
          "updateFirmwareBtn", "serialNumber", "softwareVersion"})
        QVERIFY2(!rig.find<QWidget>(name)->isEnabled(), name);
    QCOMPARE(rig.find<QLineEdit>("name")->text(), QStringLiteral("Н/Д"));
    QCOMPARE(rig.find<QLabel>("serialNumber")->text(), QStringLiteral("Н/Д"));
    QCOMPARE(rig.find<QLabel>("softwareVersion")->text(), QStringLiteral("Н/Д"));
    // The limit has to be in place from the start, not only once a name has been read;
    // nameEditReachesStore types against it.
    QCOMPARE(rig.find<QLineEdit>("name")->maxLength(), 50);
}

void TestSettingsView::fullRead_data()
{
    QTest::addColumn<Sim::Model>("model");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("columns");
    // Both rows use serial number 4321. Tarsel-X shows it as "PSN" and nine digits, Tarsel as five
    // digits, each padded with zeros. The tables differ too, with seven columns against six.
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
    // The page is never shown in this test, so isVisible() would be false for every widget.
    // isVisibleTo() asks whether the widget would appear if the page did.
    QCOMPARE(rig.find<QWidget>("softVerWrapper")->isVisibleTo(rig.page.get()), tarselX);
    QCOMPARE(rig.find<QWidget>("deviceSoftwareVersionLabel")->isVisibleTo(rig.page.get()), tarselX);
    if (tarselX)
        QCOMPARE(rig.find<QLabel>("softwareVersion")->text(), QStringLiteral("1.10.0.5"));

    QAbstractItemModel *table = rig.table();
    QCOMPARE(table->columnCount(), columns);
    // The row header gives the slot in decimal and in hexadecimal.
    QCOMPARE(table->headerData(15, Qt::Vertical).toString(), QStringLiteral("15/F"));
    // Columns are sized by the table's layout, with headers that wrap instead of being cut.
    QVERIFY(qobject_cast<WrappingHeaderView *>(
        rig.find<QTableView>("configTable")->horizontalHeader()));
    // Every row shows what the chassis holds in that slot.
    for (int slot = 0; slot < 16; ++slot) {
        const Sim::SlotSetup setup = rig.chassis.slot(slot);
        const QString typeText = table->index(slot, ConfigViewModel::TypeColumn).data().toString();
        // An empty slot shows only a dash as its type; its other columns are not compared, as the
        // setup has no module to compare them with.
        if (!setup.isPresent()) {
            QCOMPARE(typeText, QStringLiteral("-"));
            continue;
        }
        QCOMPARE(typeText, rig.page->device.module(slot)->name());
        // The chassis holds kHz and the table shows MHz with two decimals, so 175250 appears as
        // "175.25".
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
    QTRY_VERIFY_WITH_TIMEOUT(rig.levelReads() >= afterFullRead + 2, 3000);
    // Two polls, each 800 ms after the previous answer: measured where the chassis received the
    // level requests, so that the test's own wake-ups do not count.
    QList<qint64> levelRequests;
    for (const Sim::ReceivedMessage &message : rig.chassis.received()) {
        if (message.kind == Sim::ReceivedMessage::Frame && message.command == 3)
            levelRequests << message.msecs;
    }
    QVERIFY(levelRequests.size() >= afterFullRead + 2);
    // The request at index afterFullRead is the first one after the full read and is measured
    // against the one before it. If the full read made one request, the gaps checked are 1 to 0
    // and 2 to 1. This needs at least one request before the count was taken, or index -1 would be
    // asked for.
    for (int i = afterFullRead; i < afterFullRead + 2; ++i)
        QVERIFY2(levelRequests.at(i) - levelRequests.at(i - 1) >= 800,
                 qPrintable(QString::number(levelRequests.at(i) - levelRequests.at(i - 1))));
    const QList<quint8> commands = rig.chassis.receivedCommands();
    QVERIFY(commands.contains(15)); // radio status is part of every poll
}

void TestSettingsView::moduleErrorShowsEverywhereAndIsLogged()
{
    Rig rig(Sim::Model::TarselX);
    QVERIFY(rig.connect());
    // Made on the same Device before the first answer, so it has to follow the full read and the
    // later changes by itself, with no call from the test.
    MiniView overview(&rig.page->device);
    QTRY_VERIFY_WITH_TIMEOUT(rig.isLive(), 3000);
    const int slot = firstModuleSlot(rig.page->device);
    QVERIFY(slot >= 0);
    const QModelIndex status = rig.table()->index(slot, ConfigViewModel::StatusColumn);
    auto *badge = overview.findChild<QLabel *>(QStringLiteral("deviceStatus"));
    // Waits for the normal state first, so that the alarm seen later is a change and not left from
    // the start.
    QTRY_COMPARE(badge->text(), QStringLiteral("Норма"));

    rig.chassis.setNotResponding(slot, true);
    QTRY_COMPARE_WITH_TIMEOUT(status.data(Qt::BackgroundRole).value<QBrush>().color(),
                              QColor("#CC0000"), 3000);
    // Compared without waiting: by the time the table cell is red, the badge and the log line must
    // have followed the same status change.
    QCOMPARE(badge->text(), QStringLiteral("Авария: %1").arg(slot));
    const QString errorLine = QStringLiteral("Состояние модуля в слоте %1 (%2) изменилось: %3")
                                  .arg(slot)
                                  .arg(rig.page->device.module(slot)->name(),
                                       statusName(rig.page->device.module(slot)->status()));
    QVERIFY2(rig.logText().contains(errorLine), qPrintable(rig.logText()));

    rig.chassis.setNotResponding(slot, false);
    QTRY_COMPARE_WITH_TIMEOUT(status.data(Qt::BackgroundRole).value<QBrush>().color(),
                              QColor("#09A504"), 3000);
    QCOMPARE(badge->text(), QStringLiteral("Норма"));
    // The recovery must be the last line of the log, so nothing may be written after it. A default
    // ModuleStatus supplies the wording of the normal state.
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
    // Counts only lines that announce a change. The fault found by the first read is logged with a
    // different wording, checked just below, and so leaves this count at 0.
    const auto changes = [&rig] {
        return rig.logText().count(QStringLiteral("Состояние модуля в слоте 0 (Vomar) изменилось"));
    };
    QVERIFY(
        rig.logText().contains(QStringLiteral("Модуль в слоте 0 (Vomar): Низкий уровень сигнала")));

    int reads = rig.levelReads();
    // Four more polls report the same low level; a page that logged the state at each poll, not at
    // each change, would raise the count here.
    QTRY_VERIFY_WITH_TIMEOUT(rig.levelReads() >= reads + 4, 6000);
    QCOMPARE(changes(), 0);

    rig.chassis.setSignalLevel(0, 3);
    // Recovery is the first change and the renewed loss of signal the second. Waiting for the
    // exact count also fails if one change is logged twice.
    QTRY_COMPARE_WITH_TIMEOUT(changes(), 1, 3000);
    QVERIFY(rig.logText().endsWith(
        QStringLiteral("Состояние модуля в слоте 0 (Vomar) изменилось: Норма\n")));
    rig.chassis.setSignalLevel(0, 0);
    QTRY_COMPARE_WITH_TIMEOUT(changes(), 2, 3000);
    reads = rig.levelReads();
    // The new fault must stay as quiet as the first one did: three further polls add no line.
    QTRY_VERIFY_WITH_TIMEOUT(rig.levelReads() >= reads + 3, 5000);
    QCOMPARE(changes(), 2);
    QVERIFY(rig.logText().endsWith(
        QStringLiteral("Состояние модуля в слоте 0 (Vomar) изменилось: Низкий уровень сигнала\n")));
}

void TestSettingsView::logThatCannotBeCreatedIsShownInABox()
{
    Rig rig(Sim::Model::TarselX);
    // Replaces the directory set by the Rig with one that does not exist, and must do so before
    // connecting, so that the first attempt to create the log already fails.
    EventLog::setDefaultBaseDirectory(rig.dir.filePath(QStringLiteral("missing")));
    // In place before the page is connected, so that it is there when the box opens.
    MessageBoxes boxes;
    QVERIFY(rig.connectLive());

    QTRY_COMPARE(boxes.boxes().size(), 1);
    const MessageBoxes::Box box = boxes.boxes().first();
    QCOMPARE(box.icon, QMessageBox::Warning);
    QCOMPARE(box.title, QStringLiteral("Ошибка создания файла журнала"));
    QCOMPARE(box.text,
             QStringLiteral("Во время создания файла журнала устройства произошла "
                            "ошибка: не удалось создать директорию \"logs\".\nПапка журналов: %1")
                 .arg(QDir::toNativeSeparators(rig.dir.filePath(QStringLiteral("missing/logs")))));
    // The chassis stays on its page and is polled on.
    const int reads = rig.levelReads();
    QTRY_VERIFY(rig.levelReads() > reads);
    QVERIFY(rig.isLive());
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
    // Longer than the 800 ms between polls, so a page that went on polling after reporting the
    // loss would raise the request count.
    QTest::qWait(1200);
    QCOMPARE(gone.count(), 1);
    QCOMPARE(rig.chassis.receivedCount(), requests);
}

// The outage is in the chassis' log (once, though the poll and a queued exchange both fail) and
// in its alarm history as an alarm of the chassis.
void TestSettingsView::lostChassisIsLoggedOnce()
{
    Rig rig(Sim::Model::TarselX);
    QVERIFY(rig.connect());
    QTRY_VERIFY_WITH_TIMEOUT(rig.isLive(), 3000);
    rig.page->showAlarmHistory();
    auto *view = rig.page->findChild<AlarmHistoryView *>();
    QVERIFY(view);
    AlarmHistoryModel *history = view->model();
    // The history has to be loaded before the outage, so that the single row found at the end is
    // the alarm itself arriving in an open view.
    QTRY_VERIFY(!history->isLoading());
    QSignalSpy gone(rig.page.get(), &SettingsView::disconnected);
    rig.chassis.unplug();
    QVERIFY(gone.wait(6000));
    // Repeats the signal by hand to stand for a second exchange failing after the first. The log
    // and the history must still hold one entry each.
    Q_EMIT rig.page->disconnected();
    const QString lost = QStringLiteral("]: Связь с устройством потеряна\n");
    QCOMPARE(rig.logText().count(lost), 1);
    QVERIFY(rig.logText().endsWith(lost));
    QCOMPARE(history->rowCount(), 1);
    const auto cell = [history](int column) { return history->index(0, column).data().toString(); };
    QCOMPARE(cell(AlarmHistoryModel::SlotColumn), QStringLiteral("шасси"));
    QCOMPARE(cell(AlarmHistoryModel::TypeColumn), QStringLiteral("Tarsel-X"));
    QCOMPARE(cell(AlarmHistoryModel::StateColumn), QStringLiteral("Связь с устройством потеряна"));
    // The outage has not ended, so the column shows that it goes on and not a time.
    QCOMPARE(cell(AlarmHistoryModel::EndedColumn), QStringLiteral("продолжается"));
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
    // Of 60 typed characters the field keeps 50, its maximum length.
    QTest::keyClicks(name, QString(60, QLatin1Char('x')));
    QCOMPARE(name->text().size(), 50);
    name->selectAll();
    // The markup characters show that the name is kept as plain text in the model and escaped in
    // the file.
    QTest::keyClicks(name, QStringLiteral("Studio <b>1</b>"));
    // A click on the page background commits the edit.
    QTest::mouseClick(rig.page.get(), Qt::LeftButton, {}, QPoint(2, 2));
    QCOMPARE(rig.page->device.name(), QStringLiteral("Studio <b>1</b>"));
    // The file is not expected at once after the edit, hence the long wait. The relative name
    // works because the Rig has made its temporary directory current.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(QStringLiteral("devices.xml")), 7000);
    QFile file(QStringLiteral("devices.xml"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString stored = QString::fromUtf8(file.readAll());
    // XML requires "<" to be escaped in text but leaves ">" free, so both spellings are correct
    // and the test does not depend on which one the writer picks.
    QVERIFY2(stored.contains(QStringLiteral("Studio &lt;b>1&lt;/b>"))
                 || stored.contains(QStringLiteral("Studio &lt;b&gt;1&lt;/b&gt;")),
             qPrintable(stored));
}

void TestSettingsView::rowClickOpensModulePageUntilBack_data()
{
    QTest::addColumn<Sim::Model>("model");
    QTest::addColumn<int>("emptySlot");
    QTest::addColumn<int>("moduleSlot");
    QTest::addColumn<QString>("pageClass");
    // The slots are those of the demo setup for each model; a change of that setup has to be
    // followed here and in the tests that click fixed rows.
    QTest::newRow("Tarsel-X, Vomar-R") << Sim::Model::TarselX << 4 << 3 << "VomarRView";
    QTest::newRow("Tarsel, Vomar") << Sim::Model::Tarsel << 3 << 0 << "VomarView";
}

void TestSettingsView::rowClickOpensModulePageUntilBack()
{
    QFETCH(Sim::Model, model);
    QFETCH(int, emptySlot);
    QFETCH(int, moduleSlot);
    QFETCH(QString, pageClass);
    Rig rig(model);
    QVERIFY(rig.connectLive());
    QWidget *mainPage = rig.find<QWidget>("mainPage");

    // A click on an empty slot must leave the main page in place.
    rig.clickRow(emptySlot);
    QCOMPARE(rig.currentPage(), mainPage);

    rig.clickRow(moduleSlot);
    // A QPointer turns null when the page is deleted, which lets the end of the test see that the
    // page is gone and not merely hidden.
    QPointer<ModuleView> page = rig.modulePage();
    QVERIFY(page);
    QCOMPARE(QString::fromLatin1(page->metaObject()->className()), pageClass);
    QVERIFY(!mainPage->isVisible());
    // The clicked row must not stay selected behind the module page.
    QVERIFY(rig.find<QTableView>("configTable")->selectionModel()->selectedIndexes().isEmpty());
    QCOMPARE(page->findChild<QLabel *>(QStringLiteral("header"))->text(),
             QStringLiteral("Модуль %1, %2")
                 .arg(moduleSlot)
                 .arg(rig.page->device.module(moduleSlot)->name()));

    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("backBtn")), Qt::LeftButton);
    QCOMPARE(rig.currentPage(), mainPage);
    // The main page is back at once, but the module page may be deleted later from the event loop,
    // so this is awaited.
    QTRY_VERIFY(page.isNull());
}

void TestSettingsView::moduleEditsSendTheRecordAsItWas()
{
    Rig rig(Sim::Model::TarselX);
    QVERIFY(rig.connectLive());
    rig.clickRow(0); // Vomar-X at 175250 kHz, present, diagnostics on
    QVERIFY(rig.modulePage());

    // Two edits in a row, before the chassis has answered the first: a new frequency, finished
    // by moving on to the diagnostics box, which the operator switches off.
    auto *frequency = rig.modulePage()->findChild<QDoubleSpinBox *>(QStringLiteral("frequency"));
    frequency->setFocus();
    frequency->selectAll();
    QTest::keyClicks(frequency, frequency->locale().toString(183.25, 'f', 2));
    // Moving the focus here finishes the frequency edit, which sends the first frame; the key then
    // changes the diagnostics, which sends the second.
    rig.stepBox("diagnostic", Qt::Key_Down);

    // 183250 kHz = 0x2CBD2, type 2 in bits 20-23, present in bit 25, diagnostics off in bit 24.
    const QList<QByteArray> expected {
        QByteArray::fromHex("00d2cb220200"),
        QByteArray::fromHex("00d2cb220300"),
    };
    QTRY_COMPARE_WITH_TIMEOUT(rig.received(CmdSetModuleConfig), expected, 3000);
    QTRY_VERIFY(rig.chassis.slot(0).diagnosticOff);
    QCOMPARE(rig.chassis.slot(0).frequency, 183250u);
    QCOMPARE(rig.page->device.module(0)->frequency(), 183250u);
    // The page goes away with the module page still open.
}

void TestSettingsView::keysOpenModulePageAndGoBack_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("Enter on the keypad") << int(Qt::Key_Enter);
    QTest::newRow("Space") << int(Qt::Key_Space);
}

// Keyboard only: a key on the table's current row opens its module page (not an empty slot's),
// Escape on the page, also from its frequency box, goes back to the row.
void TestSettingsView::keysOpenModulePageAndGoBack()
{
    QFETCH(int, key);
    Rig rig(Sim::Model::TarselX);
    QVERIFY(rig.connectLive());
    QWidget *mainPage = rig.find<QWidget>("mainPage");
    auto *table = rig.find<QTableView>("configTable");
    table->setFocus();
    table->setCurrentIndex(table->model()->index(4, 1)); // the demo's empty slot
    QTest::keyClick(table, Qt::Key(key));
    QCOMPARE(rig.currentPage(), mainPage);

    table->setCurrentIndex(table->model()->index(3, 1)); // Vomar-R
    QTest::keyClick(table, Qt::Key(key));
    QPointer<ModuleView> page = rig.modulePage();
    QVERIFY(page);
    QCOMPARE(page->findChild<QLabel *>(QStringLiteral("header"))->text(),
             QStringLiteral("Модуль 3, Vomar-R"));

    auto *frequency = page->findChild<QDoubleSpinBox *>(QStringLiteral("frequency"));
    frequency->setFocus();
    // Sent to whichever widget has the focus, as a real key press would be, so the test also
    // covers Escape being passed on by the frequency box.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCOMPARE(rig.currentPage(), mainPage);
    QTRY_VERIFY(page.isNull());
    // Focus and current row must both return, or a keyboard user would have to find the place in
    // the table again.
    QCOMPARE(QApplication::focusWidget(), table);
    QCOMPARE(table->currentIndex().row(), 3);
    // Entering the frequency box and leaving it unchanged counts as no edit.
    QCOMPARE(rig.received(CmdSetModuleConfig).size(), 0);
}

// A volume typed and finished once reaches the chassis once, however often the box is left again
// (another window, "Назад").
void TestSettingsView::volumeSentOncePerChange()
{
    Rig rig(Sim::Model::TarselX);
    QVERIFY(rig.connectLive());
    // Without an active window Qt does not deliver the focus changes on which this test depends.
    QVERIFY(QTest::qWaitForWindowActive(rig.page.get()));
    rig.clickRow(3); // Vomar-R at volume 10
    QVERIFY(rig.modulePage());
    auto *volume = rig.modulePage()->findChild<QSpinBox *>(QStringLiteral("volume"));
    volume->setFocus();
    volume->selectAll();
    QTest::keyClicks(volume, QStringLiteral("14"));
    QTest::keyClick(volume, Qt::Key_Return);
    // The focus goes elsewhere and comes back, then "Назад".
    rig.modulePage()->findChild<QComboBox *>(QStringLiteral("diagnostic"))->setFocus();
    volume->setFocus();
    QTest::mouseClick(rig.modulePage()->findChild<QPushButton *>(QStringLiteral("backBtn")),
                      Qt::LeftButton);
    // The volume is in the low four bits of the options, so the mask keeps the other bits out of
    // the comparison; 14 is 0x0E.
    QTRY_COMPARE_WITH_TIMEOUT(rig.chassis.slot(3).options & 0x0F, 14, 3000);
    QTest::qWait(200); // a second frame would reach the chassis within this time
    QCOMPARE(rig.received(CmdSetModuleConfig).size(), 1);
}

void TestSettingsView::escapedEditSendsNothing_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::newRow("Vomar-R frequency, 100 of 101.7") << 3 << "frequency"
                                                     << "100";
    QTest::newRow("Vomar-X frequency, 18 of 175.25") << 0 << "frequency"
                                                     << "18";
    QTest::newRow("Vomar-R volume, 1 of 10") << 3 << "volume"
                                             << "1";
}

// The operator abandons a half-typed value with Escape, then leaves the module page with another:
// the page hides and its field loses the focus, yet the chassis receives nothing.
void TestSettingsView::escapedEditSendsNothing()
{
    QFETCH(int, slot);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    Rig rig(Sim::Model::TarselX);
    // Taken from the chassis before the page connects, so it cannot include anything the page has
    // sent.
    const Sim::SlotSetup before = rig.chassis.slot(slot);
    QVERIFY(rig.connectLive());
    rig.page->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(rig.page.get()));
    QWidget *mainPage = rig.find<QWidget>("mainPage");
    rig.clickRow(slot);
    QPointer<ModuleView> page = rig.modulePage();
    QVERIFY(page);
    auto *box = page->findChild<QAbstractSpinBox *>(field);
    QVERIFY(box);
    // The displayed text is compared, not the value, since the half-typed text is what Escape has
    // to undo.
    const QString shown = box->text();

    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, typed);
    // The first Escape only restores the old text and stays on the page; the second one, with
    // nothing left to undo, goes back.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCOMPARE(rig.currentPage(), page.data());
    QCOMPARE(box->text(), shown);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCOMPARE(rig.currentPage(), mainPage);

    // Two polls after: a frame sent on the way back would have come before them.
    const int polls = rig.levelReads();
    QTRY_VERIFY_WITH_TIMEOUT(rig.levelReads() > polls + 1, 3000);
    QCOMPARE(rig.received(CmdSetModuleConfig).size(), 0);
    QCOMPARE(rig.chassis.slot(slot).frequency, before.frequency);
    QCOMPARE(rig.chassis.slot(slot).options, before.options);
}

void TestSettingsView::untypedFrequencySendsNothing_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<quint32>("kHz");
    QTest::newRow("Vomar-X at 30000 kHz") << 0 << 30000u;
    QTest::newRow("Vomar-R at 75000 kHz") << 3 << 75000u;
    // 175.255 MHz needs three decimals, while the other frequencies in these tests are typed with
    // two. A box that rounded it would hand back a different frequency on losing the focus.
    QTest::newRow("Vomar-X at 175255 kHz") << 0 << 175255u;
}

// A chassis reports a frequency the operator could not choose; focusing the module page's box
// and leaving it retunes nothing: no exchange goes to the chassis, no message is shown.
void TestSettingsView::untypedFrequencySendsNothing()
{
    QFETCH(int, slot);
    QFETCH(quint32, kHz);
    Rig rig(Sim::Model::TarselX);
    Sim::SlotSetup setup = rig.chassis.slot(slot);
    setup.frequency = kHz;
    // Set before connecting, so the page gets the odd frequency from its first read.
    rig.chassis.setSlot(slot, setup);
    QVERIFY(rig.connectLive());
    rig.page->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(rig.page.get()));
    rig.clickRow(slot);
    QVERIFY(rig.modulePage());
    MessageBoxes boxes;

    auto *frequency = rig.modulePage()->findChild<QDoubleSpinBox *>(QStringLiteral("frequency"));
    // The box must hold the reported value unrounded. Multiplying by 1000 may land slightly beside
    // a whole number, so the product is rounded before it is compared.
    QCOMPARE(qRound64(frequency->value() * 1000), qint64(kHz));
    frequency->setFocus();
    QVERIFY(frequency->hasFocus());
    // A click on the page's background takes the focus away.
    QTest::mouseClick(rig.modulePage()->findChild<QLabel *>(QStringLiteral("moduleStatus")),
                      Qt::LeftButton);
    QVERIFY(!frequency->hasFocus());
    // One more poll has to arrive, so a frame sent when the focus was lost would have reached the
    // chassis by now.
    const int polls = rig.levelReads();
    QTRY_VERIFY_WITH_TIMEOUT(rig.levelReads() > polls, 3000);

    QCOMPARE(rig.received(CmdSetModuleConfig).size(), 0);
    QCOMPARE(rig.chassis.slot(slot).frequency, kHz);
    QCOMPARE(rig.page->device.module(slot)->frequency(), kHz);
    QCOMPARE(boxes.texts(), QStringList());
}

void TestSettingsView::replacedModuleClosesItsPage()
{
    Rig rig(Sim::Model::TarselX);
    QVERIFY(rig.connectLive());
    rig.clickRow(0);
    QPointer<ModuleView> page = rig.modulePage();
    QVERIFY(page);
    // A configuration in which slot 0 holds a Vomar-R instead of the Vomar-X.
    DeviceConfig config = rig.page->device.config();
    config.slots[0].setModuleType(3);
    config.slots[0].setFrequency(101700);
    // Changes only the device model, with no exchange with the chassis. The next check does not
    // wait, so the page must leave the replaced module while this call runs.
    rig.page->device.setConfig(config);

    QCOMPARE(rig.currentPage(), rig.find<QWidget>("mainPage"));
    QTRY_VERIFY(page.isNull());
}

void TestSettingsView::thresholdChangeSendsAllSixteen()
{
    Rig rig(Sim::Model::TarselX);
    QVERIFY(rig.connectLive());
    QByteArray expected;
    // The expected frames start from the raw bytes the chassis holds, so the test also proves that
    // the fifteen untouched slots are sent back unchanged.
    for (int slot = 0; slot < 16; ++slot)
        expected.append(char(rig.chassis.threshold(slot)));
    // Slot 3, a Vomar-R, steps from threshold index 3 to 4, then 5 (raw 8 i + 25).
    QByteArray first = expected;
    // Index 4 gives 8 * 4 + 25 = 57 and index 5 gives 65; the starting index 3 is 49. Both steps
    // must arrive as frames of their own and in this order, not merged into the last one.
    first[3] = char(8 * 4 + 25);
    expected[3] = char(8 * 5 + 25);

    rig.clickRow(3);
    QVERIFY(rig.modulePage());
    QCOMPARE(rig.page->device.module(3)->thresholdLevel(), 3);
    rig.stepBox("thresholdLevel", Qt::Key_Down);
    rig.stepBox("thresholdLevel", Qt::Key_Down);

    QTRY_COMPARE_WITH_TIMEOUT(rig.received(CmdSetThresholds), (QList<QByteArray> {first, expected}),
                              3000);
    QCOMPARE(int(rig.chassis.threshold(3)), 65);
    // Thresholds travel with their own command, so the module's record must not be sent as well.
    QVERIFY(rig.received(CmdSetModuleConfig).isEmpty());
}

void TestSettingsView::tarselEditsStayInTheModel()
{
    Rig rig(Sim::Model::Tarsel);
    QVERIFY(rig.connectLive());
    rig.clickRow(0);
    QVERIFY(rig.modulePage());
    rig.typeFrequency(183.25);
    QCOMPARE(rig.page->device.module(0)->frequency(), 183250u);
    const int polls = rig.levelReads();
    QTRY_VERIFY_WITH_TIMEOUT(rig.levelReads() > polls, 3000);
    // For this model an edit changes the device in memory and sends no module record; the chassis
    // keeps 49750 kHz while the page already holds 183250.
    QVERIFY(rig.received(CmdSetModuleConfig).isEmpty());
    QCOMPARE(rig.chassis.slot(0).frequency, 49750u);
}

void TestSettingsView::moduleSettingAnswers_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("messages");
    // Status 0 is the accepted case and must stay without a message.
    QTest::newRow("taken") << 0 << QStringList {};
    QTest::newRow("refused, status 2")
        << 2
        << QStringList {"Во время передачи новых параметров, устройство сообщило, что они не "
                        "соответсвуют допустимым.\n\nЗа дополнительной информацией обратитесь к "
                        "руководству пользователя данной программы."};
    QTest::newRow("unexpected status 3")
        << 3
        << QStringList {"Устройство дало неожиданный ответ (код 3). Изменение настроек модуля не "
                        "подтверждено."};
}

void TestSettingsView::moduleSettingAnswers()
{
    QFETCH(int, status);
    QFETCH(QStringList, messages);
    Rig rig(Sim::Model::TarselX);
    QVERIFY(rig.connectLive());
    QSignalSpy gone(rig.page.get(), &SettingsView::disconnected);
    rig.clickRow(5);
    QVERIFY(rig.modulePage());
    // Forced only after the full read, with the module page already open. Status 0 is not forced:
    // there the chassis answers by its own rules.
    if (status != 0)
        rig.chassis.forceConfigStatus(quint8(status));
    MessageBoxes boxes;

    rig.stepBox("diagnostic", Qt::Key_Down);

    QTRY_COMPARE_WITH_TIMEOUT(rig.received(CmdSetModuleConfig).size(), 1, 3000);
    // The chassis applies the setting only if it accepts it; with a forced refusal the diagnostics
    // stay on.
    QCOMPARE(rig.chassis.slot(5).diagnosticOff, status == 0);
    // A poll queued after the setting has been answered: the setting's answer has been handled.
    const int polls = rig.levelReads();
    QTRY_VERIFY_WITH_TIMEOUT(rig.levelReads() > polls + 1, 4000);
    QTRY_COMPARE(boxes.texts(), messages);
    // A refusal is still an answer, so it must not be taken for a lost connection.
    QCOMPARE(gone.count(), 0);
}

void TestSettingsView::controlModuleFromOverview_data()
{
    QTest::addColumn<Sim::Model>("model");
    QTest::addColumn<int>("slot");
    QTest::newRow("Tarsel-X") << Sim::Model::TarselX << 5;
    QTest::newRow("Tarsel") << Sim::Model::Tarsel << 4;
}

void TestSettingsView::controlModuleFromOverview()
{
    QFETCH(Sim::Model, model);
    QFETCH(int, slot);
    Rig rig(model);
    QVERIFY(rig.connect());
    MiniView overview(&rig.page->device);
    // The overview only announces the wish; the page carries it out. The test makes the link
    // itself because no main window is present to do it.
    QObject::connect(&overview, &MiniView::controlModuleChanged, rig.page.get(),
                     &SettingsView::changeControlModule);
    QTRY_VERIFY_WITH_TIMEOUT(rig.isLive(), 3000);
    // Guards the row's choice of slot: if it were the control module already, the click would
    // change nothing and the test would prove nothing.
    QVERIFY(rig.chassis.controlModule() != slot);

    overview.findChild<QAbstractButton *>(QStringLiteral("control_%1").arg(slot))->click();
    // The model follows the click at once for both models, before any exchange with the chassis.
    QCOMPARE(rig.page->device.controlModule(), slot);

    if (model == Sim::Model::TarselX) {
        // The frame's data is a single byte, the slot number.
        QTRY_COMPARE_WITH_TIMEOUT(rig.received(CmdSetControlModule),
                                  QList<QByteArray> {QByteArray(1, char(slot))}, 3000);
        QCOMPARE(rig.chassis.controlModule(), slot);
    } else {
        const int polls = rig.levelReads();
        QTRY_VERIFY_WITH_TIMEOUT(rig.levelReads() > polls, 3000);
        QVERIFY(rig.received(CmdSetControlModule).isEmpty());
    }
}

void TestSettingsView::store_data()
{
    QTest::addColumn<Sim::Model>("model");
    QTest::addColumn<int>("forcedStatus"); // -1: the chassis decides
    // The size of the stored configuration in bytes, 81 for Tarsel-X and 65 for Tarsel. It is the
    // same whether the chassis then accepts the data or not.
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QString>("message");
    const QString rejected = "Во время передачи новых параметров, устройство сообщило, что они не "
                             "соответсвуют допустимым.\n\nЗа дополнительной информацией "
                             "обратитесь к руководству пользователя данной программы.";
    const QString corrupted
        = "Во время передачи новых параметров, устройство сообщило, что запись настроек "
          "невозможна из-за повреждения памяти.\n\nЗа дополнительной информацией обратитесь к "
          "руководству пользователя данной программы.";
    QTest::newRow("Tarsel-X stores") << Sim::Model::TarselX << -1 << 81 << true << QString();
    QTest::newRow("Tarsel-X refuses") << Sim::Model::TarselX << 2 << 81 << false << rejected;
    QTest::newRow("Tarsel-X memory damaged")
        << Sim::Model::TarselX << 5 << 81 << false << corrupted;
    // A status without a text of its own is reported with its number, so that the operator can
    // pass it on.
    QTest::newRow("Tarsel-X unexpected status 1")
        << Sim::Model::TarselX << 1 << 81 << false
        << "Устройство дало неожиданный ответ (код 1). Сохранение настроек не подтверждено.";
    QTest::newRow("Tarsel stores") << Sim::Model::Tarsel << -1 << 65 << true << QString();
    QTest::newRow("Tarsel memory damaged") << Sim::Model::Tarsel << 5 << 65 << false << corrupted;
}

// Slot 0 of the model is retuned, then the whole configuration stored.
void TestSettingsView::store()
{
    QFETCH(Sim::Model, model);
    QFETCH(int, forcedStatus);
    QFETCH(int, length);
    QFETCH(bool, stored);
    QFETCH(QString, message);
    Rig rig(model);
    QVERIFY(rig.connectLive());
    QSignalSpy gone(rig.page.get(), &SettingsView::disconnected);
    // The stored configuration is kept apart from the working one that slot() returns. A refused
    // store must leave it at this value.
    const quint32 before = rig.chassis.storedSlot(0).frequency;
    // Changes the model directly, without the module page. The setter reports whether it took the
    // value.
    QVERIFY(rig.page->device.module(0)->setFrequency(183250));
    if (forcedStatus >= 0)
        rig.chassis.forceConfigStatus(quint8(forcedStatus));
    // Slow enough to see the button wait for the answer.
    rig.chassis.setReplyDelay(300);
    MessageBoxes boxes;

    auto *save = rig.find<QPushButton>("saveChangesBtn");
    QCOMPARE(save->text(), QStringLiteral("Сохранить"));
    QTest::mouseClick(save, Qt::LeftButton);
    // Checked before the event loop runs again: the click itself must disable the button, so that
    // a second store cannot be asked for while the first is open.
    QVERIFY(!save->isEnabled());

    // The button comes back after any answer, a refusal included; only a chassis that does not
    // answer leaves it disabled, as silentChassisOnStoreIsGone checks.
    QTRY_VERIFY_WITH_TIMEOUT(save->isEnabled(), 3000);
    QTRY_COMPARE(boxes.texts(), message.isEmpty() ? QStringList {} : QStringList {message});
    const QList<QByteArray> saves = rig.received(CmdSaveConfig);
    QCOMPARE(saves.size(), 1);
    QCOMPARE(saves.first().size(), length);
    // 183250 is stored only in the accepted rows; after a refusal or a memory fault the earlier
    // frequency must still be there.
    QCOMPARE(rig.chassis.storedSlot(0).frequency, stored ? 183250u : before);
    QCOMPARE(gone.count(), 0);
}

void TestSettingsView::silentChassisOnStoreIsGone()
{
    Rig rig(Sim::Model::TarselX);
    QVERIFY(rig.connectLive());
    QSignalSpy gone(rig.page.get(), &SettingsView::disconnected);
    rig.chassis.setSilent(true);
    auto *save = rig.find<QPushButton>("saveChangesBtn");
    QTest::mouseClick(save, Qt::LeftButton);
    QVERIFY(gone.wait(6000));
    // No answer came, so nothing may offer the store again on a page whose chassis is gone.
    QVERIFY(!save->isEnabled());
}

void TestSettingsView::editWhileStoringStaysMarked_data()
{
    QTest::addColumn<bool>("editWhileStoring");
    QTest::newRow("every edit made before the store") << false;
    QTest::newRow("an edit made while the store is on its way") << true;
}

// A store carries the configuration as it was when it was asked for: its success clears only
// what it carried, and an edit made meanwhile stays marked.
void TestSettingsView::editWhileStoringStaysMarked()
{
    QFETCH(bool, editWhileStoring);
    Rig rig(Sim::Model::TarselX);
    QVERIFY(rig.connect());
    QTRY_VERIFY_WITH_TIMEOUT(rig.isLive(), 3000);
    const int before = rig.page->device.controlModule();
    // Picks a slot other than the current one whatever that is, as choosing the same module again
    // would mark nothing.
    rig.page->changeControlModule(before == 1 ? 2 : 1);
    QVERIFY(rig.page->hasUnsavedChanges());
    QSignalSpy answered(rig.page.get(), &SettingsView::storeFinished);
    rig.chassis.setReplyDelay(300); // the store is on its way for a while
    rig.page->storeConfiguration();
    if (editWhileStoring)
        rig.page->changeControlModule(before == 3 ? 4 : 3);
    QTRY_COMPARE_WITH_TIMEOUT(answered.size(), 1, 5000);
    // The store itself has to succeed in both rows; otherwise the mark would remain for another
    // reason and the second row would pass wrongly.
    QCOMPARE(answered.at(0).at(0).toBool(), true);
    QCOMPARE(rig.page->hasUnsavedChanges(), editWhileStoring);
    // The text names what is still unsaved, here the control module, and is empty when nothing is
    // marked.
    QCOMPARE(rig.page->unsavedChanges(),
             editWhileStoring ? QStringLiteral("контрольный модуль") : QString());
}

// Provides main() with a QApplication, which the widgets need. The moc output is included below
// because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(TestSettingsView)
#include "tst_settingsview.moc"
