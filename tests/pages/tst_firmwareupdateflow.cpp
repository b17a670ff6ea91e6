#include "ChassisConnection.h"
#include "Commands.h"
#include "EventLog.h"
#include "FirmwareImage.h"
#include "FirmwareUpdateFlow.h"
#include "NameRepository.h"
#include "SettingsView.h"
#include "SimulatedChassis.h"
#include "TransactionInvoker.h"
#include "interfaces/GetAllDeviceInfo.h"
#include "interfaces/TransactionFabric.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QScreen>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QProgressDialog>
#include <QtWidgets/QPushButton>
#include <functional>
#include <memory>

using BootFault = Sim::SimulatedChassis::BootFault;
Q_DECLARE_METATYPE(BootFault)
Q_DECLARE_METATYPE(QMessageBox::StandardButton)

namespace {

constexpr quint16 ChassisVersion = 0x1300;
constexpr int Blocks = 16;

// A message box as the operator saw it.
struct Box
{
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

// Answers every message box that becomes the active modal widget with the next button of its
// list (Ok when the list is empty), and writes each one down. Also notes the progress dialog's
// label and maximum whenever they change.
class Operator : public QObject
{
public:
    explicit Operator(QList<QMessageBox::StandardButton> answers = {})
        : answers(std::move(answers))
    {
        timer.setInterval(5);
        connect(&timer, &QTimer::timeout, this, [this] { look(); });
        timer.start();
    }

    // When set, boxes are answered only while it holds (for at most MaxWaitMs).
    std::function<bool()> ready;
    // A box was answered although `ready` did not hold.
    bool overdue = false;
    QList<Box> boxes;
    QStringList phases; // "label / maximum"
    QProgressDialog *lastDialog = nullptr;
    bool dialogModal = false;
    Qt::WindowFlags dialogFlags;
    QString dialogTitle;
    bool dialogHasButton = true;
    // Where the progress dialog first showed, and the middle of its window then.
    QRect dialogFrame;
    QPoint windowMiddle;

private:
    void look()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *dialog = qobject_cast<QProgressDialog *>(modal)) {
            if (lastDialog != dialog && dialog->isVisible()) {
                dialogFrame = dialog->frameGeometry();
                windowMiddle = dialog->parentWidget()->window()->frameGeometry().center();
            }
            lastDialog = dialog;
            dialogModal = dialog->isModal();
            dialogFlags = dialog->windowFlags();
            dialogTitle = dialog->windowTitle();
            dialogHasButton = dialog->findChild<QPushButton *>() != nullptr;
            // One entry per label, with the maximum it ended with.
            const QString label = dialog->labelText();
            const QString phase = QStringLiteral("%1 / %2").arg(label).arg(dialog->maximum());
            if (!label.isEmpty()) {
                if (!phases.isEmpty() && phases.last().startsWith(label + QStringLiteral(" / ")))
                    phases.last() = phase;
                else
                    phases << phase;
            }
        }
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (!box || !box->isVisible() || box == answered)
            return;
        if (box != waitingFor) {
            waitingFor = box;
            waiting.start();
        }
        // A condition that never holds would leave the flow inside the box until the suite's
        // time-out: past the protocol's longest wait the box is answered all the same, and the
        // test fails on `overdue`.
        if (ready && !ready()) {
            if (waiting.elapsed() < MaxWaitMs)
                return;
            overdue = true;
        }
        answered = box;
        boxes << Box {box->windowTitle(), box->text(), box->icon(),
                      box->defaultButton() ? box->standardButton(box->defaultButton())
                                           : QMessageBox::NoButton};
        const auto button = answers.isEmpty() ? QMessageBox::Ok : answers.takeFirst();
        if (QAbstractButton *b = box->button(button))
            b->click();
        else
            box->done(button);
    }

    static constexpr int MaxWaitMs = 20000;
    QList<QMessageBox::StandardButton> answers;
    QPointer<QMessageBox> answered;
    QPointer<QMessageBox> waitingFor;
    QElapsedTimer waiting;
    QTimer timer;
};

// A simulated Tarsel-X found by the program's search with its page, and firmware files in a
// temporary working directory.
struct Rig
{
    Rig()
        : chassis(setup())
    {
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
    static Sim::ChassisSetup setup()
    {
        Sim::ChassisSetup setup = Sim::ChassisSetup::demo(Sim::Model::TarselX);
        setup.living = false;
        setup.firmwareVersion = ChassisVersion;
        setup.boot.bootTimeMs = 300;
        setup.boot.loaderWaitMs = 300;
        return setup;
    }

    bool connect()
    {
        DeviceContext context = DeviceContext::forEachModel(names).at(SearchDevice::TarselX);
        context.invoker = connectToChassis(chassis.slavePath());
        context.port = chassis.slavePath();
        if (!context.invoker)
            return false;
        invoker = context.invoker;
        fabric = context.transactionFabric;
        page = std::make_unique<SettingsView>(context);
        gone = std::make_unique<QSignalSpy>(page.get(), &SettingsView::disconnected);
        return QTest::qWaitFor([this] { return isLive(); }, 5000);
    }

    QString firmware(const QString &name, quint16 version, QList<quint8> revisions = {1})
    {
        Sim::FirmwareImage image = Sim::FirmwareImage::generate(Blocks, 264, version);
        image.compatibleRevisions = revisions;
        const QString path = dir.filePath(name);
        return image.write(path) && chassis.expectFirmware(path) ? path : QString();
    }
    QString file(const QString &name, const QByteArray &content)
    {
        const QString path = dir.filePath(name);
        QFile out(path);
        return out.open(QIODevice::WriteOnly) && out.write(content) == content.size() ? path
                                                                                      : QString();
    }

    // Clicks "(обновить)" with the file dialog answered by `path`; with the mouse, the click is
    // refused while a modal dialog blocks the page.
    void update(const QString &path, bool withMouse = false)
    {
        auto *flow = page->findChild<FirmwareUpdateFlow *>();
        QVERIFY(flow);
        flow->setFileChooser([path](QWidget *) { return path; });
        auto *button = page->findChild<QPushButton *>(QStringLiteral("updateFirmwareBtn"));
        if (withMouse)
            QTest::mouseClick(button, Qt::LeftButton);
        else
            button->click();
    }

    bool isLive() const
    {
        return page->findChild<QLineEdit *>(QStringLiteral("name"))->isEnabled();
    }
    QString versionText() const
    {
        return page->findChild<QLabel *>(QStringLiteral("softwareVersion"))->text();
    }
    int levelReads() const { return chassis.receivedCommands().count(3); }

    QTemporaryDir dir;
    Sim::SimulatedChassis chassis;
    std::shared_ptr<NameRepository> names;
    std::unique_ptr<SettingsView> page;
    std::unique_ptr<QSignalSpy> gone;
    // The page's link, for exchanges of the test's own queued behind the page's.
    std::shared_ptr<TransactionInvoker> invoker;
    std::shared_ptr<Interfaces::TransactionFabric> fabric;
};

const QString ManualAdvice
    = QStringLiteral("За дополнительной информацией обратитесь к руководству пользователя данной "
                     "программы.");

} // namespace

class TestFirmwareUpdateFlow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void refusedFile_data();
    void refusedFile();
    void sameVersionAnsweredNoKeepsPolling();
    void olderVersionUpdatesAfterOneQuestion();
    void otherVersionRunningIsAFailure();
    void failureNamesItsStage_data();
    void failureNamesItsStage();
    void chassisGoneWhileAsking();
    void oneUpdateWhateverTheOperatorDoes_data();
    void oneUpdateWhateverTheOperatorDoes();
    void progressDialogOpensOverItsWindow();
    void startWhileBusyDoesNothing_data();
    void startWhileBusyDoesNothing();
    void noPollFromClickToEnd_data();
    void noPollFromClickToEnd();
    void unsavedEditsAskedAboutFirst_data();
    void unsavedEditsAskedAboutFirst();
    void chassisLostWhileStoringBeforeTheUpdate();
};

void TestFirmwareUpdateFlow::refusedFile_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: a valid file for other hardware
    QTest::addColumn<QString>("text");
    QTest::newRow("damaged file")
        << QByteArray("BOOT_FILE\0 but nothing else", 28)
        << QStringLiteral("Произошла ошибка при открытии файла прошивки: Файл не является файлом "
                          "прошивки");
    QTest::newRow("file for other hardware")
        << QByteArray()
        << QStringLiteral("Прошивка в данном файле не предназначена для этого "
                          "устройства.");
}

void TestFirmwareUpdateFlow::refusedFile()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, text);
    Rig rig;
    QVERIFY(rig.connect());
    const QString path = content.isEmpty()
        ? rig.firmware(QStringLiteral("other.bsk"), 0x1400, {0, 2, 3})
        : rig.file(QStringLiteral("damaged.bsk"), content);
    QVERIFY(!path.isEmpty());
    Operator op;
    rig.update(path);
    QCOMPARE(op.boxes.size(), 1);
    QCOMPARE(op.boxes.at(0).title, QStringLiteral("Ошибка"));
    QCOMPARE(op.boxes.at(0).text,
             QString(text)
                 .replace(QLatin1String("PORT"), rig.chassis.slavePath())
                 .replace(QLatin1String("FILE"), path));
    QCOMPARE(op.boxes.at(0).icon, QMessageBox::Warning);
    // Nothing was sent, and the page goes on polling.
    const int reads = rig.levelReads();
    QTRY_VERIFY_WITH_TIMEOUT(rig.levelReads() > reads, 3000);
    QCOMPARE(rig.chassis.rebootCount(), 0);
    QVERIFY(!rig.chassis.receivedCommands().contains(13));
}

void TestFirmwareUpdateFlow::sameVersionAnsweredNoKeepsPolling()
{
    Rig rig;
    QVERIFY(rig.connect());
    const QString path = rig.firmware(QStringLiteral("same.bsk"), ChassisVersion);
    QVERIFY(!path.isEmpty());
    Operator op({QMessageBox::No});
    rig.update(path);
    QCOMPARE(op.boxes.size(), 1);
    QCOMPARE(op.boxes.at(0).text,
             QStringLiteral("Выбранная прошивка уже установлена на устройство.\n\nПродолжить?"));
    QCOMPARE(op.boxes.at(0).title, QString());
    QCOMPARE(op.boxes.at(0).defaultButton, QMessageBox::No);
    const int reads = rig.levelReads();
    QTRY_VERIFY_WITH_TIMEOUT(rig.levelReads() > reads + 1, 4000);
    QCOMPARE(rig.chassis.rebootCount(), 0);
    QVERIFY(rig.page->findChild<QProgressDialog *>() == nullptr);
}

void TestFirmwareUpdateFlow::olderVersionUpdatesAfterOneQuestion()
{
    Rig rig;
    rig.chassis.setPacing(Sim::Pacing::LineSpeed);
    QVERIFY(rig.connect());
    const QString path = rig.firmware(QStringLiteral("older.bsk"), 0x1203);
    QVERIFY(!path.isEmpty());
    // Every reply a little late, so that each phase lasts long enough to be seen.
    rig.chassis.setReplyDelay(200);
    Operator op({QMessageBox::Yes});
    rig.update(path);
    QCOMPARE(op.boxes.size(), 1);
    QCOMPARE(op.boxes.at(0).text,
             QStringLiteral("Вы пытаетесь понизить версию прошивки устройства.\n\nПродолжить?"));
    QCOMPARE(op.boxes.at(0).defaultButton, QMessageBox::No);

    QTRY_COMPARE_WITH_TIMEOUT(op.boxes.size(), 2, 30000);
    QCOMPARE(op.boxes.at(1).title, QStringLiteral("Обновление программного обеспечения"));
    QCOMPARE(op.boxes.at(1).text,
             QStringLiteral("Программное обеспечение устройства успешно обновлено."));
    QCOMPARE(op.boxes.at(1).icon, QMessageBox::Information);
    QCOMPARE(op.phases,
             QStringList({QStringLiteral("Перезагрузка / 0"),
                          QStringLiteral("Передача прошивки на устройство / %1").arg(Blocks - 1),
                          QStringLiteral("Ожидание запуска прошивки / 0"),
                          QStringLiteral("Перезагрузка / 0"),
                          QStringLiteral("Ожидание запуска прошивки / 0")}));
    QVERIFY(op.dialogModal);
    QCOMPARE(op.dialogTitle, QStringLiteral("Прошивка"));
    QCOMPARE(int(op.dialogFlags & (Qt::Window | Qt::WindowTitleHint)),
             int(Qt::Window | Qt::WindowTitleHint));
    QVERIFY(!op.dialogHasButton);

    QTRY_COMPARE_WITH_TIMEOUT(rig.versionText(), QStringLiteral("1.2.0.3"), 10000);
    QTRY_VERIFY(rig.page->findChild<QProgressDialog *>() == nullptr);
    QCOMPARE(rig.chassis.flashCount(), 1);
    // Polling rested during the update: right after the firmware answered, the full read came.
    const QList<quint8> commands = rig.chassis.receivedCommands();
    int next = commands.lastIndexOf(13) + 1;
    while (next < commands.size() && commands.at(next) == 4)
        ++next;
    QVERIFY(next < commands.size());
    QCOMPARE(int(commands.at(next)), 1); // read configuration
    const int reads = rig.levelReads();
    QTRY_VERIFY_WITH_TIMEOUT(rig.levelReads() > reads, 4000);
    QCOMPARE(rig.gone->count(), 0);
}

// The transfer went through, but the chassis starts another version than the file names: the end
// message says so instead of a success, once the read after the update has shown it.
void TestFirmwareUpdateFlow::otherVersionRunningIsAFailure()
{
    Rig rig;
    QVERIFY(rig.connect());
    Sim::FirmwareImage image = Sim::FirmwareImage::generate(Blocks, 264, 0x1310);
    image.versions = {0x1400};
    const QString path = rig.dir.filePath(QStringLiteral("mislabelled.bsk"));
    QVERIFY(image.write(path));
    Operator op;
    rig.update(path);
    QTRY_COMPARE_WITH_TIMEOUT(op.boxes.size(), 1, 30000);
    QCOMPARE(op.boxes.at(0).title, QStringLiteral("Ошибка обновления программного обеспечения"));
    QCOMPARE(op.boxes.at(0).text,
             QStringLiteral("Прошивка не обновлена: устройство работает с версией 1.3.1.0, а в "
                            "файле версия 1.4.0.0."));
    QCOMPARE(op.boxes.at(0).icon, QMessageBox::Warning);
    QCOMPARE(rig.versionText(), QStringLiteral("1.3.1.0"));
    QCOMPARE(rig.chassis.flashCount(), 1);
    QCOMPARE(rig.gone->count(), 0);
}

void TestFirmwareUpdateFlow::failureNamesItsStage_data()
{
    QTest::addColumn<BootFault>("fault");
    QTest::addColumn<QString>("text");
    // The chassis waits in its boot loader: the message says how to finish the transfer.
    QTest::newRow("transfer aborted")
        << BootFault::Abort
        << QStringLiteral("Произошла ошибка во время передачи прошивки на устройство.\n\n"
                          "Устройство, возможно, ожидает в загрузчике остаток прошивки и не "
                          "отвечает программе. Проверьте кабель и завершите передачу той же "
                          "прошивкой:\n\ntarselctl update-firmware --recover PORT FILE\n\n"
                          "После этого устройство запускается, и программа находит его снова.");
    QTest::newRow("second restart not answered")
        << BootFault::RestartRefused
        << QStringLiteral("Произошла ошибка во время попытки перезагрузить устройство.\n\n")
            + ManualAdvice;
}

void TestFirmwareUpdateFlow::failureNamesItsStage()
{
    QFETCH(BootFault, fault);
    QFETCH(QString, text);
    Rig rig;
    QVERIFY(rig.connect());
    const QString path = rig.firmware(QStringLiteral("newer.bsk"), 0x1400);
    QVERIFY(!path.isEmpty());
    rig.chassis.setBootFault(fault, 2, -1);
    Operator op;
    rig.update(path);
    QVERIFY(op.boxes.isEmpty()); // a newer version asks nothing
    QTRY_COMPARE_WITH_TIMEOUT(op.boxes.size(), 1, 20000);
    QCOMPARE(op.boxes.at(0).title, QStringLiteral("Ошибка обновления программного обеспечения"));
    QCOMPARE(op.boxes.at(0).text,
             QString(text)
                 .replace(QLatin1String("PORT"), rig.chassis.slavePath())
                 .replace(QLatin1String("FILE"), path));
    QCOMPARE(op.boxes.at(0).icon, QMessageBox::Warning);
    // The chassis is read again and stays on its page.
    QTRY_VERIFY(rig.page->findChild<QProgressDialog *>() == nullptr);
    const int reads = rig.levelReads();
    QTRY_VERIFY_WITH_TIMEOUT(rig.levelReads() > reads + 1, 6000);
    QVERIFY(rig.isLive());
    QCOMPARE(rig.gone->count(), 0);
}

// Design note: the question's box is the page's child on the heap, so a page removed while it is
// open (as the main window removes the page of a chassis that went away) takes the box with it.
// Polling rests from the click on; the loss is noticed by a store queued before the click.
void TestFirmwareUpdateFlow::chassisGoneWhileAsking()
{
    Rig rig;
    QVERIFY(rig.connect());
    const QString path = rig.firmware(QStringLiteral("same.bsk"), ChassisVersion);
    QVERIFY(!path.isEmpty());
    rig.chassis.setReplyDelay(500);
    rig.page->storeConfiguration();
    QPointer<SettingsView> page = rig.page.get();
    connect(page, &SettingsView::disconnected, this, [&rig] { rig.page.release()->deleteLater(); });
    Operator op;
    op.ready = [] { return false; };
    bool asked = false;
    QTimer::singleShot(50, this, [&] {
        asked = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()) != nullptr;
        rig.chassis.unplug();
    });
    rig.update(path);
    QVERIFY(asked);
    QVERIFY(!op.overdue);
    QVERIFY(page.isNull());
    QVERIFY(QApplication::activeModalWidget() == nullptr);
}

void TestFirmwareUpdateFlow::oneUpdateWhateverTheOperatorDoes_data()
{
    // What the operator does once the update has been asked for, before clicking "(обновить)"
    // again: nothing (a slow poll still holds the link), Escape or a close of the dialog.
    QTest::addColumn<QString>("action");
    QTest::newRow("second click while a slow poll holds the link") << QStringLiteral("click");
    QTest::newRow("Escape on the progress dialog") << QStringLiteral("escape");
    QTest::newRow("close of the progress dialog") << QStringLiteral("close");
}

void TestFirmwareUpdateFlow::oneUpdateWhateverTheOperatorDoes()
{
    QFETCH(QString, action);
    Rig rig;
    QVERIFY(rig.connect());
    const QString path = rig.firmware(QStringLiteral("newer.bsk"), 0x1400);
    QVERIFY(!path.isEmpty());
    // The success, then the question before the next update of the same version.
    Operator op({QMessageBox::Ok, QMessageBox::Yes});
    if (action == QLatin1String("click")) {
        // A poll on its way, answered late: the update waits behind it.
        rig.chassis.setReplyDelay(1500);
        const int asked = rig.chassis.receivedCount();
        QTRY_VERIFY_WITH_TIMEOUT(rig.chassis.receivedCount() > asked, 3000);
        rig.update(path, true);
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        rig.update(path, true);
        rig.chassis.setReplyDelay(0);
    } else {
        rig.update(path, true);
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<QProgressDialog *>(QApplication::activeModalWidget()),
                                 5000);
        auto *dialog = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
        if (action == QLatin1String("escape"))
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            QVERIFY(!dialog->close());
        QVERIFY(dialog->isVisible());
        rig.update(path, true);
    }
    QTRY_COMPARE_WITH_TIMEOUT(op.boxes.size(), 1, 30000);
    QCOMPARE(op.boxes.at(0).text,
             QStringLiteral("Программное обеспечение устройства успешно обновлено."));
    // Back to live polling after the full read: no second update was waiting behind the first.
    QTRY_VERIFY(rig.page->findChild<QProgressDialog *>() == nullptr);
    const int reads = rig.levelReads();
    QTRY_VERIFY_WITH_TIMEOUT(rig.levelReads() > reads, 6000);
    QCOMPARE(rig.chassis.flashCount(), 1);
    QCOMPARE(rig.chassis.rebootCount(), 2);
    QCOMPARE(op.boxes.size(), 1);
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QVERIFY(!rig.page->isUpdatingFirmware());
    // Free again for the next update.
    rig.update(path, true);
    QTRY_COMPARE_WITH_TIMEOUT(op.boxes.size(), 3, 30000);
    QCOMPARE(op.boxes.at(2).text, op.boxes.at(0).text);
    QTRY_COMPARE_WITH_TIMEOUT(rig.chassis.flashCount(), 2, 5000);
}

void TestFirmwareUpdateFlow::progressDialogOpensOverItsWindow()
{
    Rig rig;
    QVERIFY(rig.connect());
    const QString path = rig.firmware(QStringLiteral("newer.bsk"), 0x1400);
    QVERIFY(!path.isEmpty());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Off the screen's middle, where a dialog placed for the screen would not be.
    rig.page->setGeometry(QRect(screen.topLeft() + QPoint(screen.width() / 3, screen.height() / 3),
                                QSize(screen.width() * 3 / 5, screen.height() / 2)));
    rig.page->show();
    QVERIFY(QTest::qWaitForWindowExposed(rig.page.get()));
    Operator op({QMessageBox::Ok});
    rig.update(path);
    QTRY_COMPARE_WITH_TIMEOUT(op.boxes.size(), 1, 30000);
    QVERIFY(!op.dialogFrame.isNull());
    QVERIFY2((op.dialogFrame.center() - op.windowMiddle).manhattanLength() <= 2,
             qPrintable(QStringLiteral("dialog %1,%2 %3x%4, window middle %5,%6")
                            .arg(op.dialogFrame.x())
                            .arg(op.dialogFrame.y())
                            .arg(op.dialogFrame.width())
                            .arg(op.dialogFrame.height())
                            .arg(op.windowMiddle.x())
                            .arg(op.windowMiddle.y())));
    QVERIFY(screen.contains(op.dialogFrame));
}

void TestFirmwareUpdateFlow::startWhileBusyDoesNothing_data()
{
    QTest::addColumn<bool>("throughTheSlot");
    QTest::newRow("the flow asked again") << false;
    QTest::newRow("the page's slot, past its disabled button") << true;
}

// The button is disabled from the click on, so only a call past it reaches the flow's own guard:
// a second start while the first update waits behind a slow poll asks for no file, tells the page
// nothing and flashes the chassis once.
void TestFirmwareUpdateFlow::startWhileBusyDoesNothing()
{
    QFETCH(bool, throughTheSlot);
    Rig rig;
    QVERIFY(rig.connect());
    const QString path = rig.firmware(QStringLiteral("newer.bsk"), 0x1400);
    QVERIFY(!path.isEmpty());
    Operator op({QMessageBox::Ok});
    auto *flow = rig.page->findChild<FirmwareUpdateFlow *>(QStringLiteral("firmwareUpdateFlow"));
    QVERIFY(flow);
    int asked = 0;
    flow->setFileChooser([&asked, path](QWidget *) {
        ++asked;
        return path;
    });
    // A poll on its way, answered late: the update waits behind it.
    rig.chassis.setReplyDelay(1500);
    const int received = rig.chassis.receivedCount();
    QTRY_VERIFY_WITH_TIMEOUT(rig.chassis.receivedCount() > received, 3000);
    flow->chooseAndStart();
    QCOMPARE(flow->state(), FirmwareUpdateFlow::State::Queued);
    QSignalSpy began(flow, &FirmwareUpdateFlow::began);
    QSignalSpy abandoned(flow, &FirmwareUpdateFlow::abandoned);
    if (throughTheSlot)
        QVERIFY(QMetaObject::invokeMethod(rig.page.get(), "on_updateFirmwareBtn_clicked"));
    else
        flow->chooseAndStart();
    QCOMPARE(asked, 1);
    QCOMPARE(began.count(), 0);
    QCOMPARE(abandoned.count(), 0);
    QCOMPARE(flow->state(), FirmwareUpdateFlow::State::Queued);
    rig.chassis.setReplyDelay(0);
    QTRY_COMPARE_WITH_TIMEOUT(op.boxes.size(), 1, 30000);
    QCOMPARE(op.boxes.at(0).text,
             QStringLiteral("Программное обеспечение устройства успешно обновлено."));
    QCOMPARE(rig.chassis.flashCount(), 1);
}

void TestFirmwareUpdateFlow::noPollFromClickToEnd_data()
{
    QTest::addColumn<bool>("fails");
    QTest::newRow("update succeeds") << false;
    QTest::newRow("second restart not answered") << true;
}

// A poll on its way at the click is answered during the update. Nothing may poll again until the
// end message has been answered: a poll queued behind the update would reach a chassis that has
// just failed its update, and its failure would take the page while the message is open.
void TestFirmwareUpdateFlow::noPollFromClickToEnd()
{
    QFETCH(bool, fails);
    Rig rig;
    QVERIFY(rig.connect());
    const QString path = rig.firmware(QStringLiteral("newer.bsk"), 0x1400);
    QVERIFY(!path.isEmpty());
    if (fails)
        rig.chassis.setBootFault(BootFault::RestartRefused, 2, -1);
    // A poll on its way, answered late.
    rig.chassis.setReplyDelay(1000);
    const int asked = rig.chassis.receivedCount();
    QTRY_VERIFY_WITH_TIMEOUT(rig.chassis.receivedCount() > asked, 3000);
    const int atClick = rig.chassis.receivedCommands().size();

    // Once the end message is up, an exchange of the test's own goes behind everything the page
    // has queued so far; the message is answered when it has run.
    Operator op;
    bool markerDone = false;
    bool markerQueued = false;
    op.ready = [&] {
        if (!markerQueued) {
            markerQueued = true;
            auto *marker = rig.fabric->createGetAllDeviceInfo();
            QObject::connect(marker, &Interfaces::GetAllDeviceInfo::success, rig.page.get(),
                             [&markerDone] { markerDone = true; });
            QObject::connect(marker, &Interfaces::Transaction::failure, rig.page.get(),
                             [&markerDone] { markerDone = true; });
            rig.invoker->enqueue(marker);
        }
        return markerDone;
    };
    bool liveWhileChoosing = true;
    auto *flow = rig.page->findChild<FirmwareUpdateFlow *>();
    flow->setFileChooser([&](QWidget *) {
        liveWhileChoosing = rig.isLive();
        return path;
    });
    rig.page->findChild<QPushButton *>(QStringLiteral("updateFirmwareBtn"))->click();
    QVERIFY(!liveWhileChoosing);
    rig.chassis.setReplyDelay(0);
    QTRY_COMPARE_WITH_TIMEOUT(op.boxes.size(), 1, 30000);
    QVERIFY(!op.overdue);
    QVERIFY(markerDone);
    QCOMPARE(op.boxes.at(0).icon, fails ? QMessageBox::Warning : QMessageBox::Information);

    // From the update's first command to the test's exchange (identification, then the
    // configuration): no error or radio read of a poll.
    const QList<quint8> commands = rig.chassis.receivedCommands();
    const int update = commands.indexOf(CmdReboot, atClick);
    QVERIFY(update > 0);
    const int marker = commands.indexOf(CmdReadConfig, update);
    QVERIFY(marker > update);
    for (int i = update; i < marker; ++i)
        QVERIFY2(commands.at(i) != CmdReadErrors && commands.at(i) != CmdReadRadioStatus,
                 qPrintable(QStringLiteral("command %1 at %2").arg(commands.at(i)).arg(i)));
    // Afterwards the page reads the chassis again and polls.
    QTRY_VERIFY(rig.page->findChild<QProgressDialog *>() == nullptr);
    const int reads = rig.levelReads();
    QTRY_VERIFY_WITH_TIMEOUT(rig.levelReads() > reads + 1, 6000);
    QVERIFY(rig.isLive());
    QCOMPARE(rig.gone->count(), 0);
}

void TestFirmwareUpdateFlow::unsavedEditsAskedAboutFirst_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<bool>("updated");
    QTest::addColumn<bool>("stored");
    QTest::newRow("Сохранить и обновить") << QMessageBox::Save << true << true;
    QTest::newRow("Обновить без сохранения") << QMessageBox::Discard << true << false;
    QTest::newRow("Отмена") << QMessageBox::Cancel << false << false;
}

// The chassis restarts during an update and comes back with its stored configuration: edits not
// stored yet are asked about before anything is sent.
void TestFirmwareUpdateFlow::unsavedEditsAskedAboutFirst()
{
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(bool, updated);
    QFETCH(bool, stored);
    Rig rig;
    QVERIFY(rig.connect());
    const QString path = rig.firmware(QStringLiteral("newer.bsk"), 0x1400);
    QVERIFY(!path.isEmpty());
    const int before = rig.page->device.controlModule();
    const int edited = before == 1 ? 2 : 1;
    rig.page->changeControlModule(edited);
    QVERIFY(rig.page->hasUnsavedChanges());
    QTRY_COMPARE_WITH_TIMEOUT(rig.chassis.controlModule(), edited, 3000);

    // "Сохранить" stays disabled from the store's answer until the update's end: a click there
    // would queue a store behind the update.
    QList<bool> saveEnabledWhenStored;
    auto *save = rig.page->findChild<QPushButton *>(QStringLiteral("saveChangesBtn"));
    QObject::connect(
        rig.page.get(), &SettingsView::storeFinished, rig.page.get(),
        [&saveEnabledWhenStored, save] { saveEnabledWhenStored << save->isEnabled(); });
    QStringList buttons;
    Operator op({answer, QMessageBox::Ok});
    op.ready = [&buttons] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (box && buttons.isEmpty()) {
            for (auto button : {QMessageBox::Save, QMessageBox::Discard, QMessageBox::Cancel})
                buttons << (box->button(button) ? box->button(button)->text() : QString());
        }
        return true;
    };
    rig.update(path);
    QVERIFY(!op.boxes.isEmpty());
    QCOMPARE(op.boxes.at(0).title, QStringLiteral("Несохраненные изменения"));
    QVERIFY2(op.boxes.at(0).text.contains(QStringLiteral("контрольный модуль")),
             qPrintable(op.boxes.at(0).text));
    QCOMPARE(op.boxes.at(0).defaultButton, QMessageBox::Save);
    QCOMPARE(buttons,
             QStringList({QStringLiteral("Сохранить и обновить"),
                          QStringLiteral("Обновить без сохранения"), QStringLiteral("Отмена")}));
    if (updated) {
        QTRY_COMPARE_WITH_TIMEOUT(op.boxes.size(), 2, 30000);
        QCOMPARE(op.boxes.at(1).text,
                 QStringLiteral("Программное обеспечение устройства успешно обновлено."));
    }
    QTRY_VERIFY_WITH_TIMEOUT(!rig.page->isUpdatingFirmware(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(rig.isLive(), 5000);
    QCOMPARE(saveEnabledWhenStored, stored ? QList<bool> {false} : QList<bool> {});
    QCOMPARE(rig.chassis.flashCount(), updated ? 1 : 0);
    QCOMPARE(rig.chassis.storedControlModule(), stored ? edited : before);
    // Edits stored, or lost with the restart (and logged), or kept marked for later.
    QCOMPARE(rig.page->hasUnsavedChanges(), !updated);
    QStringList lost;
    const QDir logs(rig.dir.filePath(QStringLiteral("logs")));
    for (const QString &name : logs.entryList({QStringLiteral("*.log")}, QDir::Files)) {
        QFile log(logs.filePath(name));
        QVERIFY(log.open(QIODevice::ReadOnly | QIODevice::Text));
        lost << QString::fromUtf8(log.readAll())
                    .split(QLatin1Char('\n'))
                    .filter(QStringLiteral("несохраненные изменения утеряны"));
    }
    QCOMPARE(lost.size(), updated && !stored ? 1 : 0);
    // Polling goes on in every case.
    const int reads = rig.levelReads();
    QTRY_VERIFY_WITH_TIMEOUT(rig.levelReads() > reads, 4000);
}

// The chassis goes while the store before the update is on its way: the page of a lost chassis
// takes no input and does not poll again, and nothing is flashed.
void TestFirmwareUpdateFlow::chassisLostWhileStoringBeforeTheUpdate()
{
    Rig rig;
    QVERIFY(rig.connect());
    const QString path = rig.firmware(QStringLiteral("newer.bsk"), 0x1400);
    QVERIFY(!path.isEmpty());
    const int before = rig.page->device.controlModule();
    const int edited = before == 1 ? 2 : 1;
    rig.page->changeControlModule(edited);
    QTRY_COMPARE_WITH_TIMEOUT(rig.chassis.controlModule(), edited, 3000);

    Operator op({QMessageBox::Save});
    rig.chassis.setReplyDelay(500); // the store is still on its way at the unplug
    rig.update(path);
    QCOMPARE(op.boxes.size(), 1);
    QCOMPARE(op.boxes.at(0).title, QStringLiteral("Несохраненные изменения"));
    rig.chassis.unplug();
    // An exchange of the test's own behind the store: once it has ended, so has the store.
    bool markerDone = false;
    auto *marker = rig.fabric->createGetAllDeviceInfo();
    QObject::connect(marker, &Interfaces::GetAllDeviceInfo::success, rig.page.get(),
                     [&markerDone] { markerDone = true; });
    QObject::connect(marker, &Interfaces::Transaction::failure, rig.page.get(),
                     [&markerDone] { markerDone = true; });
    rig.invoker->enqueue(marker);
    QTRY_VERIFY_WITH_TIMEOUT(markerDone, 15000);
    QVERIFY(rig.gone->count() > 0);
    QVERIFY(!rig.isLive());
    QVERIFY(!rig.page->findChild<QPushButton *>(QStringLiteral("saveChangesBtn"))->isEnabled());
    QCOMPARE(rig.chassis.flashCount(), 0);
    QCOMPARE(op.boxes.size(), 1);
}

QTEST_MAIN(TestFirmwareUpdateFlow)
#include "tst_firmwareupdateflow.moc"
