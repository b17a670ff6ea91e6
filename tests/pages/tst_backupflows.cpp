#include "ChassisConnection.h"
#include "Commands.h"
#include "EventLog.h"
#include "Module.h"
#include "NameRepository.h"
#include "RestorePreview.h"
#include "SettingsView.h"
#include "SimulatedChassis.h"
#include "SpecialFile.h"
#include "TransactionInvoker.h"

#include <QtCore/QFile>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>
#include <csignal>
#include <cstring>
#include <memory>
#include <sys/resource.h>

Q_DECLARE_METATYPE(Sim::Model)

namespace {

// A working directory of its own for the pages of a test: name store, logs, backups.
struct Workspace
{
    Workspace()
    {
        QDir::setCurrent(dir.path());
        EventLog::setDefaultBaseDirectory(dir.path());
        names = std::make_shared<NameRepository>(new QFile(QStringLiteral("devices.xml")));
    }
    ~Workspace()
    {
        EventLog::setDefaultBaseDirectory(QString());
        QDir::setCurrent(QCoreApplication::applicationDirPath());
    }
    QString path(const QString &name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    std::shared_ptr<NameRepository> names;
};

// What the page asked the operator for a file.
struct Question
{
    QString caption;
    QString directory;
    QString filter;
    bool saving = false;
};

// A simulated chassis found by the program's search and its page, built the way the main window
// builds it; the page's file questions are answered with `answer`.
struct Rig
{
    Rig(Workspace &workspace, const Sim::ChassisSetup &setup)
        : workspace(workspace)
        , chassis(setup)
    {
        chassis.setLiving(false);
    }
    ~Rig() { page.reset(); }

    bool connect()
    {
        DeviceContext context
            = DeviceContext::forEachModel(workspace.names)
                  .at(chassis.model() == Sim::Model::TarselX ? SearchDevice::TarselX
                                                             : SearchDevice::Tarsel);
        context.invoker = connectToChassis(chassis.slavePath());
        if (!context.invoker)
            return false;
        page = std::make_unique<SettingsView>(context);
        if (realFileDialogs)
            return true;
        page->setFileQuestion([this](QWidget *parent, const QString &caption,
                                     const QString &directory, const QString &filter, bool saving) {
            questions.append({caption, directory, filter, saving});
            if (parent != page.get())
                return QString();
            if (beforeAnswer)
                beforeAnswer();
            return answer;
        });
        return true;
    }
    bool isLive() const { return button("saveChangesBtn")->isEnabled(); }
    // Connects and waits for the full read.
    bool connectLive()
    {
        return connect() && QTest::qWaitFor([this] { return isLive(); }, 3000);
    }
    QPushButton *button(const char *name) const
    {
        return page->findChild<QPushButton *>(QLatin1String(name));
    }
    QByteArray modelConfig() const
    {
        const DeviceConfig &config = page->device.config();
        return QByteArray(reinterpret_cast<const char *>(&config), sizeof config);
    }
    // Commands that change the chassis' configuration, received so far.
    int configurationCommands() const
    {
        int count = 0;
        for (quint8 command : chassis.receivedCommands())
            if (command == CmdSaveConfig || command == CmdSetModuleConfig
                || command == CmdSetControlModule || command == CmdSetThresholds)
                ++count;
        return count;
    }

    Workspace &workspace;
    Sim::SimulatedChassis chassis;
    std::unique_ptr<SettingsView> page;
    QString answer;
    std::function<void()> beforeAnswer;
    QList<Question> questions;
    // The page asks through its own file dialogs, which the test answers (BoxAnswerer).
    bool realFileDialogs = false;
};

// One message box as the operator saw it.
struct Box
{
    QMessageBox::Icon icon;
    QString title;
    QString text;
    bool saveEnabled; // "Сохранить" while the box was open
};

// A restore's preview as the operator saw it.
struct Preview
{
    QString title;
    QString text;
    QList<QStringList> rows; // slot, module, setting, now, after the restore
    bool applyIsDefault;
    QStringList shortfalls; // what the restore leaves as it is, when shown
};

enum class PreviewAnswer { Enter, Cancel, Escape };

// Answers every message box the page opens, as soon as it is shown, and keeps what it said. A
// restore's preview is answered with `previewAnswer` (Enter takes the default button).
class BoxAnswerer
{
public:
    explicit BoxAnswerer(const Rig &rig)
        : shown(rig)
    {
        // "Сохранить" as it was when the box appeared, not when the timer came round to it: under
        // load that may be after the store the box tells of has been answered.
        qApp->installEventFilter(&shown);
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this, &rig] {
            if (auto *preview = qobject_cast<RestorePreview *>(QApplication::activeModalWidget())) {
                answer(preview);
                return;
            }
            if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
                fileDialogs << dialog->directory().absolutePath();
                if (onFileDialog)
                    onFileDialog(dialog);
                else
                    dialog->reject();
                return;
            }
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            boxes.append({box->icon(), box->windowTitle(), box->text(),
                          shown.saveEnabled.value(box, rig.button("saveChangesBtn")->isEnabled())});
            if (onBox)
                onBox();
            if (QAbstractButton *button
                = box->icon() == QMessageBox::Question ? box->button(questionAnswer) : nullptr)
                button->click();
            else
                box->done(QMessageBox::Ok);
        });
        timer.start();
    }

    // Keeps the state of "Сохранить" at the moment each message box is shown.
    class ShowWatch : public QObject
    {
    public:
        explicit ShowWatch(const Rig &rig)
            : rig(rig)
        { }
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Show && qobject_cast<QMessageBox *>(watched))
                saveEnabled.insert(watched, rig.button("saveChangesBtn")->isEnabled());
            return false;
        }
        QHash<QObject *, bool> saveEnabled;

    private:
        const Rig &rig;
    };

    ShowWatch shown;
    QTimer timer;
    QList<Box> boxes;
    std::function<void()> onBox;
    // How a question (Yes / No) is answered.
    QMessageBox::StandardButton questionAnswer = QMessageBox::No;
    QList<Preview> previews;
    PreviewAnswer previewAnswer = PreviewAnswer::Enter;
    // The folder each file dialog started in; onFileDialog answers them (else they are cancelled).
    QStringList fileDialogs;
    std::function<void(QFileDialog *)> onFileDialog;

private:
    void answer(RestorePreview *preview)
    {
        auto *table = preview->findChild<QTableWidget *>(QStringLiteral("changes"));
        Preview seen {preview->windowTitle(),
                      preview->findChild<QLabel *>(QStringLiteral("previewText"))->text(),
                      {},
                      preview->applyButton()->isDefault(),
                      {}};
        auto *shortfalls = preview->findChild<QListWidget *>(QStringLiteral("shortfalls"));
        if (shortfalls && !shortfalls->isHidden()) {
            for (int row = 0; row < shortfalls->count(); ++row)
                seen.shortfalls << shortfalls->item(row)->text();
        }
        for (int row = 0; row < table->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < table->columnCount(); ++column)
                cells << table->item(row, column)->text();
            seen.rows << cells;
        }
        previews << seen;
        switch (previewAnswer) {
        case PreviewAnswer::Enter:
            QTest::keyClick(preview, Qt::Key_Return);
            break;
        case PreviewAnswer::Cancel:
            QTest::mouseClick(preview->cancelButton(), Qt::LeftButton);
            break;
        case PreviewAnswer::Escape:
            QTest::keyClick(preview, Qt::Key_Escape);
            break;
        }
    }
};

QByteArray golden(const char *name)
{
    QFile file(QStringLiteral(TEST_DATA_DIR "/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

const char *backupName(Sim::Model model)
{
    return model == Sim::Model::TarselX ? "backup.xml" : "backup.csv";
}

// The demo chassis with other settings in every module: what a restore has to overwrite.
Sim::ChassisSetup changedDemo(Sim::Model model)
{
    Sim::ChassisSetup setup = Sim::ChassisSetup::demo(model);
    for (Sim::SlotSetup &slot : setup.slots) {
        if (!slot.isPresent())
            continue;
        slot.frequency = slot.type == Sim::ModuleType::VomarR ? 90000 : 200000;
        slot.diagnosticOff = !slot.diagnosticOff;
        slot.options = slot.type == Sim::ModuleType::VomarR ? 3 : slot.options ^ 3;
        slot.threshold = slot.type == Sim::ModuleType::VomarR ? 65
            : slot.type == Sim::ModuleType::VomarX            ? 90
                                                              : 4;
    }
    setup.controlModule = 9;
    return setup;
}

} // namespace

Q_DECLARE_METATYPE(PreviewAnswer)

class TestBackupFlows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cancelDoesNothing_data();
    void cancelDoesNothing();
    void backupOfTheSimulatedChassis_data();
    void backupOfTheSimulatedChassis();
    void backupFileThatCannotBeOpened();
    void backupThatCannotBeWrittenWholeIsNotSaved();
    void backupTargetNotARegularFile_data();
    void backupTargetNotARegularFile();
    void rejectedFileChangesNothing_data();
    void rejectedFileChangesNothing();
    void restoreFileThatCannotBeOpened();
    void restoreOntoAnotherChassis_data();
    void restoreOntoAnotherChassis();
    void storeRefusedAfterRestore();
    void restorePreview_data();
    void restorePreview();
    void restoredValuesMarkedUntilStored_data();
    void restoredValuesMarkedUntilStored();
    void unchangedFileStoresNothing_data();
    void unchangedFileStoresNothing();
    void restoreAfterUnplug();
    void previewNamesWhatIsNotRestored_data();
    void previewNamesWhatIsNotRestored();
    void fileDialogsAddSuffixAndStartInLastFolder_data();
    void fileDialogsAddSuffixAndStartInLastFolder();
    void nameWithAnotherSuffixGetsTheFormats_data();
    void nameWithAnotherSuffixGetsTheFormats();
};

void TestBackupFlows::cancelDoesNothing_data()
{
    QTest::addColumn<Sim::Model>("model");
    QTest::addColumn<bool>("saving");
    QTest::addColumn<QString>("filter");
    QTest::newRow("Tarsel-X backup") << Sim::Model::TarselX << true << "XML (*.xml)";
    QTest::newRow("Tarsel-X restore") << Sim::Model::TarselX << false << "XML (*.xml)";
    QTest::newRow("Tarsel backup") << Sim::Model::Tarsel << true << "CSV (*.csv)";
    QTest::newRow("Tarsel restore") << Sim::Model::Tarsel << false << "CSV (*.csv)";
}

// The dialogs offer the model's own kind of file and start in the working directory; an empty
// answer ends the flow.
void TestBackupFlows::cancelDoesNothing()
{
    QFETCH(Sim::Model, model);
    QFETCH(bool, saving);
    QFETCH(QString, filter);
    Workspace workspace;
    Rig rig(workspace, Sim::ChassisSetup::demo(model));
    QVERIFY(rig.connectLive());
    const QByteArray before = rig.modelConfig();
    const QStringList files = QDir(workspace.dir.path()).entryList(QDir::Files);

    BoxAnswerer answerer(rig);
    rig.button(saving ? "createBackupBtn" : "restoreBackupBtn")->click();

    QCOMPARE(rig.questions.size(), 1);
    const Question &question = rig.questions.first();
    QCOMPARE(question.saving, saving);
    QCOMPARE(question.caption,
             saving ? QStringLiteral("Выберите место для сохранения настроек")
                    : QStringLiteral("Выберите файл настроек для восстановления"));
    QCOMPARE(question.directory, QDir::currentPath());
    QCOMPARE(question.filter, filter);
    QTest::qWait(50); // a box would be answered within this time
    QCOMPARE(answerer.boxes.size(), 0);
    QCOMPARE(QDir(workspace.dir.path()).entryList(QDir::Files), files);
    QCOMPARE(rig.modelConfig(), before);
    QCOMPARE(rig.configurationCommands(), 0);
}

void TestBackupFlows::backupOfTheSimulatedChassis_data()
{
    QTest::addColumn<Sim::Model>("model");
    QTest::addColumn<QString>("golden");
    QTest::newRow("Tarsel-X: XML") << Sim::Model::TarselX << "backup-tarselx.xml";
    QTest::newRow("Tarsel: CSV") << Sim::Model::Tarsel << "backup-tarsel.csv";
}

void TestBackupFlows::backupOfTheSimulatedChassis()
{
    QFETCH(Sim::Model, model);
    QFETCH(QString, golden);
    Workspace workspace;
    Rig rig(workspace, Sim::ChassisSetup::demo(model));
    QVERIFY(rig.connectLive());
    rig.answer = workspace.path(QLatin1String(backupName(model)));

    BoxAnswerer answerer(rig);
    rig.button("createBackupBtn")->click();

    QCOMPARE(answerer.boxes.size(), 1);
    QCOMPARE(answerer.boxes[0].icon, QMessageBox::Information);
    QCOMPARE(answerer.boxes[0].title, QString());
    // The file was written, and where: nothing was stored in the chassis.
    QCOMPARE(answerer.boxes[0].text,
             QStringLiteral("Резервная копия настроек записана в файл:\n%1")
                 .arg(QDir::toNativeSeparators(QFileInfo(rig.answer).absoluteFilePath())));
    const QByteArray expected = ::golden(golden.toLatin1().constData());
    QVERIFY(!expected.isEmpty());
    QCOMPARE(fileBytes(rig.answer), expected);
    QCOMPARE(rig.configurationCommands(), 0);
}

void TestBackupFlows::backupFileThatCannotBeOpened()
{
    Workspace workspace;
    Rig rig(workspace, Sim::ChassisSetup::demo(Sim::Model::TarselX));
    QVERIFY(rig.connectLive());
    rig.answer = workspace.path(QStringLiteral("no such folder/backup.xml"));

    BoxAnswerer answerer(rig);
    rig.button("createBackupBtn")->click();

    QCOMPARE(answerer.boxes.size(), 1);
    QCOMPARE(answerer.boxes[0].icon, QMessageBox::Warning);
    QCOMPARE(answerer.boxes[0].title, QStringLiteral("Ошибка создания резервной копии настроек"));
    QVERIFY2(answerer.boxes[0].text.startsWith(
                 QStringLiteral("Не удалось открыть файл для записи настроек: ")),
             qPrintable(answerer.boxes[0].text));
    QVERIFY(!QFile::exists(rig.answer));
}

// A backup that does not reach the disk whole (here: the file size limit of the process, as a
// full disk would) is reported as failed, and the backup that was there stays as it was.
void TestBackupFlows::backupThatCannotBeWrittenWholeIsNotSaved()
{
    Workspace workspace;
    Rig rig(workspace, Sim::ChassisSetup::demo(Sim::Model::TarselX));
    QVERIFY(rig.connectLive());
    rig.answer = workspace.path(QStringLiteral("backup.xml"));
    const QByteArray old = golden("backup-tarselx.xml");
    QVERIFY(writeFile(rig.answer, old));

    rlimit normal {};
    QVERIFY(getrlimit(RLIMIT_FSIZE, &normal) == 0);
    std::signal(SIGXFSZ, SIG_IGN);
    rig.beforeAnswer = [&normal] {
        rlimit small = normal;
        small.rlim_cur = 200;
        setrlimit(RLIMIT_FSIZE, &small);
    };
    BoxAnswerer answerer(rig);
    answerer.onBox = [&normal] { setrlimit(RLIMIT_FSIZE, &normal); };
    rig.button("createBackupBtn")->click();
    setrlimit(RLIMIT_FSIZE, &normal);
    std::signal(SIGXFSZ, SIG_DFL);

    QCOMPARE(answerer.boxes.size(), 1);
    QCOMPARE(answerer.boxes[0].icon, QMessageBox::Warning);
    QCOMPARE(answerer.boxes[0].title, QStringLiteral("Ошибка создания резервной копии настроек"));
    QCOMPARE(answerer.boxes[0].text, QStringLiteral("File too large"));
    QCOMPARE(fileBytes(rig.answer), old);
    QCOMPARE(QDir(workspace.dir.path()).entryList({"backup*"}, QDir::Files),
             QStringList {"backup.xml"});
}

void TestBackupFlows::backupTargetNotARegularFile_data()
{
    addSpecialFileRows();
}

// A backup never replaces a device or a pipe by a file of its own, and never says it saved.
void TestBackupFlows::backupTargetNotARegularFile()
{
    QFETCH(SpecialFile, kind);
    Workspace workspace;
    const QString path = workspace.path(QStringLiteral("backup.xml"));
    QString why;
    if (!makeSpecialFile(kind, path, &why))
        QSKIP(qPrintable(why));
    // What the folder holds besides the page's own name store, settings and logs.
    const auto listing = [&workspace] {
        QStringList names = QDir(workspace.dir.path())
                                .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
        names.removeAll(QStringLiteral("devices.xml"));
        names.removeAll(QStringLiteral("settings.ini"));
        names.removeAll(QStringLiteral("logs"));
        return names;
    };
    const QStringList entries = listing();
    Rig rig(workspace, Sim::ChassisSetup::demo(Sim::Model::TarselX));
    QVERIFY(rig.connectLive());
    rig.answer = path;

    BoxAnswerer answerer(rig);
    rig.button("createBackupBtn")->click();

    QCOMPARE(answerer.boxes.size(), 1);
    QCOMPARE(answerer.boxes[0].icon, QMessageBox::Warning);
    QCOMPARE(answerer.boxes[0].title, QStringLiteral("Ошибка создания резервной копии настроек"));
    QVERIFY2(answerer.boxes[0].text.startsWith(
                 QStringLiteral("«%1» не является обычным файлом").arg(path)),
             qPrintable(answerer.boxes[0].text));
    QVERIFY(isSpecialFile(kind, path));
    QCOMPARE(listing(), entries);
}

void TestBackupFlows::rejectedFileChangesNothing_data()
{
    QTest::addColumn<Sim::Model>("model");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("message");
    QTest::newRow("Tarsel-X: no config element")
        << Sim::Model::TarselX
        << QByteArray("<?xml version=\"1.0\"?>\n<backup><module id=\"0\" type=\"VomarX\">"
                      "<frequency>183.25</frequency></module></backup>\n")
        << "Файл не является файлом резервной копии настроек";
    QTest::newRow("Tarsel-X: document cut off")
        << Sim::Model::TarselX << golden("backup-tarselx.xml").left(300)
        << "Ошибка разметки XML-файла: Premature end of document. (строка файла 9)";
    QTest::newRow("Tarsel: no line 17")
        << Sim::Model::Tarsel << golden("backup-tarsel.csv").replace("0;;\n", "")
        << "неверное значение контрольного канала (строка 17)";
    QTest::newRow("Tarsel: 183.25;yes;")
        << Sim::Model::Tarsel << golden("backup-tarsel.csv").replace("77.25;1;", "183.25;yes;")
        << "неверное значение диагностики (2-ой столбец, 3 строка)";
}

// The serializer's message follows the page's own words; neither the model nor the chassis
// changes.
void TestBackupFlows::rejectedFileChangesNothing()
{
    QFETCH(Sim::Model, model);
    QFETCH(QByteArray, file);
    QFETCH(QString, message);
    Workspace workspace;
    Rig rig(workspace, Sim::ChassisSetup::demo(model));
    QVERIFY(rig.connectLive());
    rig.answer = workspace.path(QLatin1String(backupName(model)));
    QVERIFY(writeFile(rig.answer, file));
    const QByteArray before = rig.modelConfig();

    BoxAnswerer answerer(rig);
    rig.button("restoreBackupBtn")->click();

    QCOMPARE(answerer.boxes.size(), 1);
    QCOMPARE(answerer.boxes[0].icon, QMessageBox::Warning);
    QCOMPARE(answerer.boxes[0].title,
             QStringLiteral("Ошибка восстановления резервной копии настроек"));
    QCOMPARE(answerer.boxes[0].text.toUtf8().constData(),
             (QStringLiteral("Во время чтения файла настроек произошла ошибка: ") + message)
                 .toUtf8()
                 .constData());
    QCOMPARE(rig.modelConfig(), before);
    QVERIFY(rig.button("saveChangesBtn")->isEnabled());
    QTest::qWait(100); // anything queued would reach the chassis within this time
    QCOMPARE(rig.configurationCommands(), 0);
}

void TestBackupFlows::restoreFileThatCannotBeOpened()
{
    Workspace workspace;
    Rig rig(workspace, Sim::ChassisSetup::demo(Sim::Model::Tarsel));
    QVERIFY(rig.connectLive());
    rig.answer = workspace.path(QStringLiteral("missing.csv"));

    BoxAnswerer answerer(rig);
    rig.button("restoreBackupBtn")->click();

    QCOMPARE(answerer.boxes.size(), 1);
    QCOMPARE(answerer.boxes[0].icon, QMessageBox::Warning);
    QCOMPARE(answerer.boxes[0].title,
             QStringLiteral("Ошибка восстановления резервной копии настроек"));
    QVERIFY2(answerer.boxes[0].text.startsWith(
                 QStringLiteral("Не удалось открыть файл для чтения настроек: ")),
             qPrintable(answerer.boxes[0].text));
    QCOMPARE(rig.configurationCommands(), 0);
}

void TestBackupFlows::restoreOntoAnotherChassis_data()
{
    QTest::addColumn<Sim::Model>("model");
    QTest::newRow("Tarsel-X") << Sim::Model::TarselX;
    QTest::newRow("Tarsel") << Sim::Model::Tarsel;
}

// A backup of one chassis restored onto another of the same model: the report is shown at once,
// "Сохранить" stays disabled until the chassis has answered the store, and the chassis keeps the
// restored configuration in its stored one (thresholds included).
void TestBackupFlows::restoreOntoAnotherChassis()
{
    QFETCH(Sim::Model, model);
    const bool tarselX = model == Sim::Model::TarselX;
    Workspace workspace;
    Sim::ChassisSetup sourceSetup = Sim::ChassisSetup::demo(model);
    sourceSetup.controlModule = 5;
    Rig source(workspace, sourceSetup);
    QVERIFY(source.connect());
    QTRY_VERIFY_WITH_TIMEOUT(source.isLive(), 3000);
    source.answer = workspace.path(QLatin1String(backupName(model)));
    {
        BoxAnswerer answerer(source);
        source.button("createBackupBtn")->click();
        QCOMPARE(answerer.boxes.size(), 1);
    }

    Rig target(workspace, changedDemo(model));
    QVERIFY(target.connect());
    QTRY_VERIFY_WITH_TIMEOUT(target.isLive(), 3000);
    target.answer = source.answer;
    // The store's answer comes late enough to see the report first.
    target.chassis.setReplyDelay(300);
    BoxAnswerer answerer(target);
    target.button("restoreBackupBtn")->click();

    QCOMPARE(answerer.boxes.size(), 1);
    QCOMPARE(answerer.boxes[0].icon, QMessageBox::Information);
    QCOMPARE(answerer.boxes[0].title, QStringLiteral("Отчет о восстановлении"));
    QString report = QStringLiteral("Отчет о восстановлении настроек:\n");
    for (int slot = 0; slot < 16; ++slot)
        if (sourceSetup.slots[slot].isPresent())
            report += QStringLiteral("Модуль %1: восстановление завершено\n").arg(slot);
    // The report names every change, as the preview did before it.
    QVERIFY2(answerer.boxes[0].text.startsWith(report + '\n'), qPrintable(answerer.boxes[0].text));
    const QStringList changes
        = answerer.boxes[0].text.mid(report.size()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(answerer.previews.size(), 1);
    QCOMPARE(changes.size(), answerer.previews[0].rows.size());
    QVERIFY(changes.size() > 10);
    for (const QString &line : changes)
        QVERIFY2(line.contains(QStringLiteral(" -> ")), qPrintable(line));
    QVERIFY(!answerer.boxes[0].saveEnabled);

    QTRY_VERIFY_WITH_TIMEOUT(target.button("saveChangesBtn")->isEnabled(), 5000);
    QVERIFY(target.chassis.receivedCommands().contains(CmdSaveConfig));
    for (int slot = 0; slot < 16; ++slot) {
        const Sim::SlotSetup expected = sourceSetup.slots[slot];
        if (!expected.isPresent())
            continue;
        const Sim::SlotSetup stored = target.chassis.storedSlot(slot);
        QCOMPARE(stored.frequency, expected.frequency);
        QCOMPARE(stored.diagnosticOff, expected.diagnosticOff);
        if (tarselX) {
            if (expected.type != Sim::ModuleType::Vomar) // a Vomar has no options
                QCOMPARE(stored.options, expected.options);
            QCOMPARE(target.chassis.threshold(slot), expected.threshold);
        }
    }
    // The control module travels only in a Tarsel's backup.
    QCOMPARE(target.chassis.storedControlModule(), tarselX ? 9 : 5);
    QCOMPARE(answerer.boxes.size(), 1);
}

// The store after a restore has the reactions of "Сохранить": a refusal is shown on top of the
// report and the button comes back.
void TestBackupFlows::storeRefusedAfterRestore()
{
    Workspace workspace;
    Rig rig(workspace, Sim::ChassisSetup::demo(Sim::Model::TarselX));
    rig.chassis.setSlot(0, Sim::SlotSetup::vomarX(183250, 72, 60)); // the backup has 175250
    QVERIFY(rig.connectLive());
    rig.answer = workspace.path(QStringLiteral("backup.xml"));
    QVERIFY(writeFile(rig.answer, golden("backup-tarselx.xml")));
    rig.chassis.forceConfigStatus(2, 2);

    BoxAnswerer answerer(rig);
    rig.button("restoreBackupBtn")->click();
    QTRY_COMPARE_WITH_TIMEOUT(answerer.boxes.size(), 2, 5000);
    // The report is shown first; the refusal usually arrives while it is open and comes on top.
    std::sort(answerer.boxes.begin(), answerer.boxes.end(),
              [](const Box &a, const Box &b) { return a.icon < b.icon; });
    QCOMPARE(answerer.boxes[0].title, QStringLiteral("Отчет о восстановлении"));
    QCOMPARE(answerer.boxes[1].icon, QMessageBox::Critical);
    QCOMPARE(answerer.boxes[1].title, QStringLiteral("Ошибка сохранения параметров на устройство"));
    QVERIFY(answerer.boxes[1].text.contains(QStringLiteral("не соответсвуют допустимым")));
    QTRY_VERIFY_WITH_TIMEOUT(rig.button("saveChangesBtn")->isEnabled(), 3000);
}

void TestBackupFlows::restoredValuesMarkedUntilStored_data()
{
    QTest::addColumn<Sim::Model>("model");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QStringList>("previewRow");
    QTest::addColumn<QString>("marked"); // what stays unsaved; empty: nothing
    const QStringList frequency {"0", "Vomar-X", "Частота, МГц", "183.25", "175.25"};
    const QStringList control {"", "", "Управляющий модуль", "1", "0"};
    QTest::newRow("Tarsel-X, stored") << Sim::Model::TarselX << false << frequency << QString();
    QTest::newRow("Tarsel-X, store refused")
        << Sim::Model::TarselX << true << frequency << QStringLiteral("слот 0 (Vomar-X)");
    QTest::newRow("Tarsel, only the control module, stored")
        << Sim::Model::Tarsel << false << control << QString();
    QTest::newRow("Tarsel, only the control module, store refused")
        << Sim::Model::Tarsel << true << control << QStringLiteral("контрольный модуль");
}

// The file's values are in the model from "Применить" on, but in the chassis only once it has
// stored them: until then they are marked as unsaved, and a refused store leaves them marked.
void TestBackupFlows::restoredValuesMarkedUntilStored()
{
    QFETCH(Sim::Model, model);
    QFETCH(bool, refused);
    QFETCH(QStringList, previewRow);
    QFETCH(QString, marked);
    Workspace workspace;
    Rig rig(workspace, Sim::ChassisSetup::demo(model));
    // The file differs in slot 0's frequency (Tarsel-X) or only in the control module (Tarsel).
    if (model == Sim::Model::TarselX)
        rig.chassis.setSlot(0, Sim::SlotSetup::vomarX(183250, 72, 60));
    else
        rig.chassis.setControlModule(1);
    QVERIFY(rig.connectLive());
    rig.answer = workspace.path(QLatin1String(backupName(model)));
    QVERIFY(writeFile(
        rig.answer,
        golden(model == Sim::Model::TarselX ? "backup-tarselx.xml" : "backup-tarsel.csv")));
    // Refused parameters (Tarsel-X), a damaged memory (Tarsel).
    if (refused)
        rig.chassis.forceConfigStatus(model == Sim::Model::TarselX ? 2 : 5, 2);
    QVERIFY(!rig.page->hasUnsavedChanges());

    BoxAnswerer answerer(rig);
    rig.button("restoreBackupBtn")->click();
    QCOMPARE(answerer.previews.size(), 1);
    QCOMPARE(answerer.previews[0].rows, QList<QStringList>({previewRow}));
    QTRY_COMPARE_WITH_TIMEOUT(answerer.boxes.size(), refused ? 2 : 1, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(rig.button("saveChangesBtn")->isEnabled(), 3000);
    QCOMPARE(rig.page->hasUnsavedChanges(), refused);
    QCOMPARE(rig.page->unsavedChanges(), marked);
    if (model == Sim::Model::Tarsel)
        QCOMPARE(rig.chassis.storedControlModule(), refused ? 1 : 0);
    else
        QCOMPARE(rig.chassis.storedSlot(0).frequency, refused ? 183250u : 175250u);
}

void TestBackupFlows::restorePreview_data()
{
    QTest::addColumn<PreviewAnswer>("answer");
    QTest::addColumn<bool>("applied");
    QTest::newRow("Enter takes \"Применить\"") << PreviewAnswer::Enter << true;
    QTest::newRow("\"Отмена\"") << PreviewAnswer::Cancel << false;
    QTest::newRow("Escape") << PreviewAnswer::Escape << false;
}

// Before a restore changes anything, the page shows what it would change, slot by slot, and asks;
// only "Применить" (the default button) changes the model and the chassis.
void TestBackupFlows::restorePreview()
{
    QFETCH(PreviewAnswer, answer);
    QFETCH(bool, applied);
    Workspace workspace;
    Rig rig(workspace, Sim::ChassisSetup::demo(Sim::Model::TarselX));
    rig.chassis.setSlot(0, Sim::SlotSetup::vomarX(183250, 72, 60)); // the backup has 175250
    Sim::SlotSetup radio = rig.chassis.slot(3);
    QCOMPARE(radio.type, quint8(Sim::ModuleType::VomarR));
    radio.diagnosticOff = true;
    rig.chassis.setSlot(3, radio);
    QVERIFY(rig.connectLive());
    rig.answer = workspace.path(QStringLiteral("backup.xml"));
    QVERIFY(writeFile(rig.answer, golden("backup-tarselx.xml")));
    const QByteArray before = rig.modelConfig();

    BoxAnswerer answerer(rig);
    answerer.previewAnswer = answer;
    rig.button("restoreBackupBtn")->click();

    QCOMPARE(answerer.previews.size(), 1);
    const Preview &preview = answerer.previews[0];
    QCOMPARE(preview.title, QStringLiteral("Восстановление настроек"));
    QCOMPARE(preview.text,
             QStringLiteral("Восстановление из файла «backup.xml» изменит в устройстве Tarsel-X "
                            "%1 настройки (2):")
                 .arg(rig.page->device.serialNumberText()));
    QVERIFY(preview.applyIsDefault);
    QCOMPARE(preview.rows,
             (QList<QStringList> {
                 {"0", "Vomar-X", "Частота, МГц", "183.25", "175.25"},
                 {"3", "Vomar-R", "Диагностика", "Выключена", "Включена"},
             }));
    if (!applied) {
        QTest::qWait(100); // anything queued would reach the chassis within this time
        QCOMPARE(answerer.boxes.size(), 0);
        QCOMPARE(rig.modelConfig(), before);
        QCOMPARE(rig.configurationCommands(), 0);
        QVERIFY(rig.button("saveChangesBtn")->isEnabled());
        return;
    }
    QCOMPARE(answerer.boxes.size(), 1);
    QCOMPARE(answerer.boxes[0].title, QStringLiteral("Отчет о восстановлении"));
    QVERIFY2(answerer.boxes[0].text.endsWith(
                 QStringLiteral("\nСлот 0 (Vomar-X): Частота, МГц: 183.25 -> 175.25\n"
                                "Слот 3 (Vomar-R): Диагностика: Выключена -> Включена\n")),
             qPrintable(answerer.boxes[0].text));
    QCOMPARE(rig.page->device.module(0)->frequency(), 175250u);
    QTRY_VERIFY_WITH_TIMEOUT(rig.button("saveChangesBtn")->isEnabled(), 5000);
    QCOMPARE(rig.chassis.storedSlot(0).frequency, 175250u);
    QVERIFY(!rig.chassis.storedSlot(3).diagnosticOff);
}

void TestBackupFlows::unchangedFileStoresNothing_data()
{
    QTest::addColumn<Sim::Model>("model");
    QTest::newRow("Tarsel-X") << Sim::Model::TarselX;
    QTest::newRow("Tarsel") << Sim::Model::Tarsel;
}

// A backup that holds exactly what the chassis has: no question, no store, and the operator is
// told so.
void TestBackupFlows::unchangedFileStoresNothing()
{
    QFETCH(Sim::Model, model);
    Workspace workspace;
    Rig rig(workspace, Sim::ChassisSetup::demo(model));
    QVERIFY(rig.connectLive());
    rig.answer = workspace.path(QLatin1String(backupName(model)));
    QVERIFY(writeFile(
        rig.answer,
        golden(model == Sim::Model::TarselX ? "backup-tarselx.xml" : "backup-tarsel.csv")));
    const QByteArray before = rig.modelConfig();

    BoxAnswerer answerer(rig);
    rig.button("restoreBackupBtn")->click();

    QCOMPARE(answerer.previews.size(), 0);
    QCOMPARE(answerer.boxes.size(), 1);
    QCOMPARE(answerer.boxes[0].icon, QMessageBox::Information);
    QCOMPARE(answerer.boxes[0].title, QStringLiteral("Отчет о восстановлении"));
    QVERIFY2(answerer.boxes[0].text.endsWith(
                 QStringLiteral("Изменений нет: настройки устройства уже совпадают с файлом. "
                                "Ничего не сохранено.")),
             qPrintable(answerer.boxes[0].text));
    QTest::qWait(100); // anything queued would reach the chassis within this time
    QCOMPARE(rig.configurationCommands(), 0);
    QCOMPARE(rig.modelConfig(), before);
    QVERIFY(rig.button("saveChangesBtn")->isEnabled());
}

// The chassis is unplugged while the operator is still choosing the file: nothing is applied to
// its model, nothing is reported as restored, and the operator is told that the chassis is gone.
void TestBackupFlows::restoreAfterUnplug()
{
    Workspace workspace;
    Rig rig(workspace, Sim::ChassisSetup::demo(Sim::Model::TarselX));
    rig.chassis.setSlot(0, Sim::SlotSetup::vomarX(183250, 72, 60)); // the backup has 175250
    QVERIFY(rig.connectLive());
    rig.answer = workspace.path(QStringLiteral("backup.xml"));
    QVERIFY(writeFile(rig.answer, golden("backup-tarselx.xml")));
    const QByteArray before = rig.modelConfig();
    const QString serial = rig.page->device.serialNumberText();
    QSignalSpy gone(rig.page.get(), &SettingsView::disconnected);
    rig.beforeAnswer = [&rig, &gone] {
        rig.chassis.unplug();
        QTest::qWaitFor([&gone] { return !gone.isEmpty(); }, 10000);
    };

    BoxAnswerer answerer(rig);
    rig.button("restoreBackupBtn")->click();

    QCOMPARE(gone.count(), 1);
    QCOMPARE(answerer.previews.size(), 0);
    QCOMPARE(answerer.boxes.size(), 1);
    QCOMPARE(answerer.boxes[0].icon, QMessageBox::Warning);
    QCOMPARE(answerer.boxes[0].title,
             QStringLiteral("Ошибка восстановления резервной копии настроек"));
    QCOMPARE(answerer.boxes[0].text,
             QStringLiteral("Устройство Tarsel-X %1 отключено: настройки из файла не "
                            "восстановлены и не сохранены.")
                 .arg(serial));
    QCOMPARE(rig.modelConfig(), before);
    QCOMPARE(rig.page->device.module(0)->frequency(), 183250u);
}

void TestBackupFlows::previewNamesWhatIsNotRestored_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("changes");
    QTest::addColumn<QStringList>("shortfalls");
    QByteArray loud = golden("backup-tarselx.xml");
    loud.replace("<volume>10</volume>", "<volume>20</volume>");
    loud.replace("<frequency>175.25</frequency>", "<frequency>183.25</frequency>");
    QTest::newRow("volume 20") << loud << 1
                               << QStringList {"Модуль 3: неверное значение параметра "
                                               "\"Громкость\"."};
    // The first three modules of the backup, the frequency of slot 0 changed.
    QByteArray three = golden("backup-tarselx.xml");
    three = three.left(three.indexOf("    <module id=\"5\"")) + "</config>\n";
    three.replace("<frequency>175.25</frequency>", "<frequency>183.25</frequency>");
    QStringList absent;
    const Sim::ChassisSetup demo = Sim::ChassisSetup::demo(Sim::Model::TarselX);
    for (int slot = 4; slot < 16; ++slot)
        if (demo.slots[slot].isPresent())
            absent
                << QStringLiteral("Модуль %1: нет в файле, настройки модуля не изменены").arg(slot);
    QVERIFY(absent.size() >= 5);
    QTest::newRow("four of the modules") << three << 1 << absent;
}

// What a restore will not do is shown before anything is sent, in the program's language: a value
// the module cannot take, the modules the file does not hold.
void TestBackupFlows::previewNamesWhatIsNotRestored()
{
    QFETCH(QByteArray, file);
    QFETCH(int, changes);
    QFETCH(QStringList, shortfalls);
    Workspace workspace;
    Rig rig(workspace, Sim::ChassisSetup::demo(Sim::Model::TarselX));
    QVERIFY(rig.connectLive());
    rig.answer = workspace.path(QStringLiteral("backup.xml"));
    QVERIFY(writeFile(rig.answer, file));
    const QByteArray before = rig.modelConfig();

    BoxAnswerer answerer(rig);
    answerer.previewAnswer = PreviewAnswer::Cancel;
    rig.button("restoreBackupBtn")->click();

    QCOMPARE(answerer.previews.size(), 1);
    QCOMPARE(answerer.previews[0].rows.size(), changes);
    QCOMPARE(answerer.previews[0].shortfalls, shortfalls);
    QTest::qWait(100); // anything queued would reach the chassis within this time
    QCOMPARE(answerer.boxes.size(), 0);
    QCOMPARE(rig.modelConfig(), before);
    QCOMPARE(rig.configurationCommands(), 0);
}

void TestBackupFlows::fileDialogsAddSuffixAndStartInLastFolder_data()
{
    QTest::addColumn<Sim::Model>("model");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("Tarsel-X") << Sim::Model::TarselX << "xml";
    QTest::newRow("Tarsel") << Sim::Model::Tarsel << "csv";
}

// A name typed without a suffix gets the format's; the next dialog, of this page or of another
// chassis' page, starts in the folder used last, which settings.ini keeps.
void TestBackupFlows::fileDialogsAddSuffixAndStartInLastFolder()
{
    QFETCH(Sim::Model, model);
    QFETCH(QString, suffix);
    Workspace workspace;
    QVERIFY(QDir(workspace.dir.path()).mkdir(QStringLiteral("night")));
    const QString folder = QFileInfo(workspace.path(QStringLiteral("night"))).absoluteFilePath();
    Rig rig(workspace, Sim::ChassisSetup::demo(model));
    rig.realFileDialogs = true;
    QVERIFY(rig.connectLive());

    {
        BoxAnswerer answerer(rig);
        answerer.onFileDialog = [&](QFileDialog *dialog) {
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            name->setText(folder + QStringLiteral("/backup"));
            QTest::keyClick(name, Qt::Key_Return);
        };
        rig.button("createBackupBtn")->click();
        QCOMPARE(answerer.fileDialogs, QStringList {QDir::currentPath()});
        const QString written = folder + QStringLiteral("/backup.") + suffix;
        QVERIFY(QFileInfo(written).isFile());
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/backup")));
        QCOMPARE(answerer.boxes.size(), 1);
        QCOMPARE(answerer.boxes[0].text,
                 QStringLiteral("Резервная копия настроек записана в файл:\n%1")
                     .arg(QDir::toNativeSeparators(written)));
        QCOMPARE(QSettings(QStringLiteral("settings.ini"), QSettings::IniFormat)
                     .value(QStringLiteral("backups/folder"))
                     .toString(),
                 folder);
    }

    // Cancelled: the restore dialog of a page made afterwards starts there too.
    Rig other(workspace, Sim::ChassisSetup::demo(model));
    other.realFileDialogs = true;
    QVERIFY(other.connectLive());
    BoxAnswerer otherAnswerer(other);
    other.button("restoreBackupBtn")->click();
    QCOMPARE(otherAnswerer.fileDialogs, QStringList {folder});
    QCOMPARE(otherAnswerer.boxes.size(), 0);
}
void TestBackupFlows::nameWithAnotherSuffixGetsTheFormats_data()
{
    QTest::addColumn<Sim::Model>("model");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("exists"); // the file written already exists
    QTest::addColumn<int>("answer"); // to the question whether to replace it
    const QString dated = QStringLiteral("копия 03.01.2027");
    const int none = QMessageBox::NoButton;
    QTest::newRow("a dated name") << Sim::Model::TarselX << dated << dated + ".xml" << false
                                  << none;
    QTest::newRow("the format's suffix in capitals") << Sim::Model::TarselX << "BACKUP.XML"
                                                     << "BACKUP.XML" << false << none;
    QTest::newRow("another format's suffix") << Sim::Model::Tarsel << "backup.xml"
                                             << "backup.xml.csv" << false << none;
    QTest::newRow("an existing file replaced")
        << Sim::Model::TarselX << dated << dated + ".xml" << true << int(QMessageBox::Yes);
    QTest::newRow("an existing file kept")
        << Sim::Model::TarselX << dated << dated + ".xml" << true << int(QMessageBox::No);
}

// Any suffix but the format's own gets the format's; as the file dialog asked about another name,
// the page asks before replacing an existing file of the suffixed name.
void TestBackupFlows::nameWithAnotherSuffixGetsTheFormats()
{
    QFETCH(Sim::Model, model);
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QFETCH(bool, exists);
    QFETCH(int, answer);
    Workspace workspace;
    const QString folder = QFileInfo(workspace.dir.path()).absoluteFilePath();
    const QString target = folder + QLatin1Char('/') + written;
    const QByteArray old("an older backup\n");
    if (exists)
        QVERIFY(writeFile(target, old));
    Rig rig(workspace, Sim::ChassisSetup::demo(model));
    rig.realFileDialogs = true;
    QVERIFY(rig.connectLive());

    BoxAnswerer answerer(rig);
    if (answer != QMessageBox::NoButton)
        answerer.questionAnswer = QMessageBox::StandardButton(answer);
    answerer.onFileDialog = [&](QFileDialog *dialog) {
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        name->setText(folder + QLatin1Char('/') + typed);
        QTest::keyClick(name, Qt::Key_Return);
    };
    rig.button("createBackupBtn")->click();
    QCOMPARE(answerer.fileDialogs.size(), 1);
    if (written != typed)
        QVERIFY(!QFileInfo::exists(folder + QLatin1Char('/') + typed));

    const QString writtenText = QStringLiteral("Резервная копия настроек записана в файл:\n%1")
                                    .arg(QDir::toNativeSeparators(target));
    QStringList expected;
    if (exists)
        expected << QStringLiteral("Файл «%1» уже существует.\nЗаменить его?")
                        .arg(QDir::toNativeSeparators(target));
    if (!exists || answer == QMessageBox::Yes)
        expected << writtenText;
    QStringList texts;
    for (const Box &box : qAsConst(answerer.boxes))
        texts << box.text;
    QCOMPARE(texts, expected);
    if (exists) {
        QCOMPARE(answerer.boxes[0].icon, QMessageBox::Question);
        QCOMPARE(answerer.boxes[0].title, QStringLiteral("Выберите место для сохранения настроек"));
    }
    QVERIFY(QFileInfo(target).isFile());
    if (exists && answer == QMessageBox::No)
        QCOMPARE(fileBytes(target), old);
    else
        QVERIFY(fileBytes(target).size() > old.size());
    QCOMPARE(QDir(folder)
                 .entryList({QStringLiteral("*.xml"), QStringLiteral("*.csv")}, QDir::Files,
                            QDir::Name | QDir::IgnoreCase)
                 .contains(written),
             true);
}

QTEST_MAIN(TestBackupFlows)
#include "tst_backupflows.moc"
