// The window in English: every page, module page, dialog and message the operator reaches from a
// Tarsel-X and a Tarsel whose modules are in every state shows no Cyrillic letter (the chassis'
// names here are the program's own, "New chassis #1"); its event logs stay as they are in every
// language, and the alarm history read from them speaks English. The same window in Russian shows
// Qt's file dialog in Russian.
#include "EventLog.h"
#include "Language.h"
#include "MainWindow.h"
#include "Module.h"
#include "PortCatalog.h"
#include "RestorePreview.h"
#include "SettingsView.h"
#include "SimulatedChassis.h"
#include "StartUp.h"
#include "XmlSerializer.h"

#include <QtCore/QDirIterator>
#include <QtCore/QRegularExpression>
#include <QtCore/QSaveFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableView>
#include <functional>
#include <memory>

namespace {

using Chassis = std::unique_ptr<Sim::SimulatedChassis>;

const QRegularExpression &cyrillic()
{
    static const QRegularExpression pattern(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
    return pattern;
}

Chassis chassisInEveryState(Sim::Model model, quint32 serial)
{
    auto chassis = std::make_unique<Sim::SimulatedChassis>(Sim::ChassisSetup::demo(model));
    chassis->setLiving(false);
    chassis->setSerialNumber(serial);
    chassis->setThreshold(0, 0x7F);
    chassis->setSignalLevel(0, 0);
    chassis->setNotResponding(1, true);
    chassis->setPllFailure(2, true);
    chassis->setSlotFailure(3, true);
    chassis->setModuleReplaced(5, true);
    return chassis;
}

void addModelTexts(const QString &where, const QAbstractItemModel *model, QStringList *texts)
{
    if (!model)
        return;
    for (int column = 0; column < model->columnCount(); ++column)
        *texts << where + QStringLiteral(" header: ")
                + model->headerData(column, Qt::Horizontal).toString();
    for (int row = 0; row < model->rowCount(); ++row)
        for (int column = 0; column < model->columnCount(); ++column)
            for (int role : {int(Qt::DisplayRole), int(Qt::ToolTipRole)})
                *texts << where + QStringLiteral(" cell: ")
                        + model->index(row, column).data(role).toString();
}

// Every text a person can read in `root` and its visible children: labels, buttons, titles,
// choices, fields, tool tips, tabs, tables.
QStringList visibleTexts(QWidget *root)
{
    QStringList texts;
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (QWidget *widget : widgets) {
        if (!widget->isVisible())
            continue;
        const QString where = widget->objectName().isEmpty()
            ? QString::fromLatin1(widget->metaObject()->className())
            : widget->objectName();
        const auto add = [&](const QString &text) { texts << where + QStringLiteral(": ") + text; };
        if (widget->isWindow())
            add(widget->windowTitle());
        add(widget->toolTip());
        if (auto *label = qobject_cast<QLabel *>(widget))
            add(label->text());
        if (auto *button = qobject_cast<QAbstractButton *>(widget))
            add(button->text());
        if (auto *group = qobject_cast<QGroupBox *>(widget))
            add(group->title());
        if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
            add(edit->text());
            add(edit->placeholderText());
        }
        if (auto *spin = qobject_cast<QDoubleSpinBox *>(widget)) {
            add(spin->prefix());
            add(spin->suffix());
        }
        if (auto *combo = qobject_cast<QComboBox *>(widget))
            for (int i = 0; i < combo->count(); ++i)
                add(combo->itemText(i));
        if (auto *tabs = qobject_cast<QTabBar *>(widget))
            for (int i = 0; i < tabs->count(); ++i)
                add(tabs->tabText(i) + QLatin1Char(' ') + tabs->tabToolTip(i));
        if (auto *view = qobject_cast<QAbstractItemView *>(widget))
            addModelTexts(where, view->model(), &texts);
    }
    return texts;
}

QStringList withCyrillic(const QStringList &texts)
{
    QStringList found;
    for (const QString &text : texts)
        if (cyrillic().match(text).hasMatch())
            found << text;
    found.removeDuplicates();
    return found;
}

// Answers every modal window from a timer, keeping what each showed: a file dialog gets the path
// given, a restore preview is cancelled, a message box gets Cancel where it has one, else OK.
class ModalAnswers
{
public:
    ModalAnswers()
    {
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [this] { answer(); });
        timer.start();
    }
    QString fileToChoose;
    QStringList texts; // every text of every modal window answered
    QStringList titles;

private:
    void answer()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        QCoreApplication::processEvents();
        texts += visibleTexts(modal);
        titles << modal->windowTitle();
        if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
            // A second time it is given up: its file was refused.
            if (fileDialogs++ == 0) {
                dialog->selectFile(fileToChoose);
                QMetaObject::invokeMethod(dialog, "accept");
            } else {
                dialog->reject();
            }
        } else if (auto *preview = qobject_cast<RestorePreview *>(modal)) {
            preview->reject();
        } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            if (QAbstractButton *cancel = box->button(QMessageBox::Cancel))
                cancel->click();
            else
                box->done(QMessageBox::Ok);
        } else if (auto *dialog = qobject_cast<QDialog *>(modal)) {
            dialog->reject();
        }
    }
    QTimer timer;
    int fileDialogs = 0;
};

SettingsView *pageOf(QTabWidget *tabs, SearchDevice::DeviceType model)
{
    for (int i = 0; i < tabs->count(); ++i) {
        auto *page = qobject_cast<SettingsView *>(tabs->widget(i));
        if (page && page->device.model() == model) {
            tabs->setCurrentIndex(i);
            return page;
        }
    }
    return nullptr;
}

} // namespace

class TestWindowEnglish : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void searchingWindow();
    void everyPageAndDialog();
    void logsStayAsTheyAre();
    void russianWindowShowsQtInRussian();

private:
    void check(QWidget *root, const QString &step);
    QTemporaryDir scratch;
    QStringList failures;
};

void TestWindowEnglish::initTestCase()
{
    QVERIFY(scratch.isValid());
    QVERIFY(QDir::setCurrent(scratch.path()));
    EventLog::setDefaultBaseDirectory(scratch.path());
    QVERIFY(Language::install(QStringLiteral("en"), qApp));
    StartUp::setIdentity();
}

void TestWindowEnglish::init()
{
    failures.clear();
    QVERIFY(Language::install(QStringLiteral("en"), qApp));
}

void TestWindowEnglish::cleanupTestCase()
{
    Language::install(QStringLiteral("ru"), qApp);
}

void TestWindowEnglish::check(QWidget *root, const QString &step)
{
    QCoreApplication::processEvents();
    for (const QString &text : withCyrillic(visibleTexts(root)))
        failures << step + QStringLiteral(": ") + text;
}

void TestWindowEnglish::searchingWindow()
{
    // The searching text with the ports it could not use: a path that does not exist and an
    // excluded port.
    MainWindow window(SearchSetup {
        PortCatalog::fixed({scratch.filePath(QStringLiteral("ttyUSB9")),
                            scratch.filePath(QStringLiteral("ttyACM3"))}),
        PortExclusion({scratch.filePath(QStringLiteral("ttyACM3"))}),
        {}});
    window.show();
    auto *problems = window.findChild<QWidget *>(QStringLiteral("portProblemsLbl"));
    QVERIFY(problems);
    QTRY_VERIFY_WITH_TIMEOUT(problems->isVisible(), 5000);
    check(&window, QStringLiteral("searching"));
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
    QCOMPARE(window.findChild<QLabel *>(QStringLiteral("mainWindowEmptyLbl"))->text(),
             QStringLiteral("Searching for connected chassis"));
}

void TestWindowEnglish::everyPageAndDialog()
{
    Chassis tarselX = chassisInEveryState(Sim::Model::TarselX, 12345);
    Chassis tarsel = chassisInEveryState(Sim::Model::Tarsel, 42);
    const QStringList ports {tarselX->slavePath(), tarsel->slavePath()};
    auto window = std::make_unique<MainWindow>(
        SearchSetup {PortCatalog::fixed(ports), PortExclusion(), ports});
    window->resize(1280, 600);
    window->show();
    auto *tabs = window->findChild<QTabWidget *>(QStringLiteral("tabs"));
    QTRY_COMPARE_WITH_TIMEOUT(tabs->count(), 2, 10000);
    ModalAnswers answers;

    for (const SearchDevice::DeviceType model : {SearchDevice::TarselX, SearchDevice::Tarsel}) {
        SettingsView *page = pageOf(tabs, model);
        QVERIFY(page);
        const QString name = page->property("type").toString();
        auto *table = page->findChild<QTableView *>(QStringLiteral("configTable"));
        auto *stack = page->findChild<QStackedWidget *>(QStringLiteral("stackedWidget"));
        QTRY_VERIFY_WITH_TIMEOUT(table->model()->rowCount() == 16, 5000);
        QTest::qWait(900); // a poll: levels and states as they come
        check(window.get(), name);

        // Each module's page, opened from the table as the operator does.
        QWidget *mainPage = stack->currentWidget();
        for (int slot = 0; slot < 16; ++slot) {
            Q_EMIT table->clicked(table->model()->index(slot, 0));
            QCoreApplication::processEvents();
            if (stack->currentWidget() == mainPage)
                continue;
            check(window.get(), QStringLiteral("%1 slot %2").arg(name).arg(slot));
            auto *back = stack->currentWidget()->findChild<QPushButton *>(QStringLiteral("backBtn"));
            QVERIFY(back);
            back->click();
            QCOMPARE(stack->currentWidget(), mainPage);
        }

        // The alarm history, read from the chassis' event log.
        page->findChild<QPushButton *>(QStringLiteral("alarmHistoryBtn"))->click();
        auto *history = stack->currentWidget()->findChild<QTableView *>();
        QVERIFY(history);
        QTRY_VERIFY_WITH_TIMEOUT(history->model()->rowCount() > 0, 5000);
        check(window.get(), name + QStringLiteral(" alarm history"));
        for (QPushButton *button : stack->currentWidget()->findChildren<QPushButton *>())
            if (button->isVisible())
                button->click(); // "Back"
        QCOMPARE(stack->currentWidget(), mainPage);

        // Backup into a folder, restore from a file that is no backup, a restore that changes
        // settings (its preview), and the firmware file dialog given a file that is no firmware.
        const QString notBackup = scratch.filePath(QStringLiteral("notes.txt"));
        {
            QFile file(notBackup);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not a backup\n");
        }
        QString answer;
        page->setFileQuestion(
            [&answer](QWidget *, const QString &, const QString &, const QString &, bool) {
                return answer;
            });
        answer = scratch.path();
        page->findChild<QPushButton *>(QStringLiteral("createBackupBtn"))->click();
        answer = notBackup;
        page->findChild<QPushButton *>(QStringLiteral("restoreBackupBtn"))->click();
        if (model == SearchDevice::TarselX) {
            const auto other = page->device.settingsCopy();
            other->module(0)->setFrequency(183250);
            other->setControlModule(2);
            answer = scratch.filePath(QStringLiteral("rack.xml"));
            QSaveFile file(answer);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Text));
            QVERIFY(XmlSerializer().write(file, *other));
            QVERIFY(file.commit());
            page->findChild<QPushButton *>(QStringLiteral("restoreBackupBtn"))->click();

            answers.fileToChoose = scratch.filePath(QStringLiteral("notes.bsk"));
            QVERIFY(QFile::copy(notBackup, answers.fileToChoose));
            page->findChild<QPushButton *>(QStringLiteral("updateFirmwareBtn"))->click();
        }
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeModalWidget() == nullptr, 5000);

        // An edit not stored: the line under "Store" and the question when the window closes.
        page->changeControlModule(page->device.controlModule() == 1 ? 4 : 1);
        QTest::qWait(50);
        check(window.get(), name + QStringLiteral(" with an unsaved edit"));
    }
    window->close(); // answered "Cancel": the window stays
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeModalWidget() == nullptr, 5000);

    // Every kind of modal window was seen.
    QVERIFY2(answers.titles.contains(QStringLiteral("Unsaved changes")),
             qPrintable(answers.titles.join(QLatin1String(" | "))));
    QVERIFY2(answers.titles.contains(QStringLiteral("Settings restore")),
             qPrintable(answers.titles.join(QLatin1String(" | "))));
    QVERIFY2(answers.titles.contains(QStringLiteral("Choose the firmware file")),
             qPrintable(answers.titles.join(QLatin1String(" | "))));
    QVERIFY2(answers.titles.size() >= 7, qPrintable(answers.titles.join(QLatin1String(" | "))));
    // One setting changes (the control module is no module setting): the singular of the
    // numerus entry.
    QVERIFY2(answers.texts.join(QLatin1Char('\n'))
                 .contains(QLatin1String("changes this setting of the chassis Tarsel-X "
                                         "PSN000012345 (1):")),
             qPrintable(answers.texts.join(QLatin1Char('\n'))));
    for (const QString &text : withCyrillic(answers.texts))
        failures << QStringLiteral("dialog: ") + text;
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
    window.reset();
}

void TestWindowEnglish::logsStayAsTheyAre()
{
    // The logs the English window wrote above read as a Russian one writes them: the alarm
    // history and scripts read them in every language.
    QStringList lines;
    QDirIterator files(scratch.filePath(QStringLiteral("logs")), {QStringLiteral("*.log")},
                       QDir::Files);
    while (files.hasNext()) {
        QFile file(files.next());
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
        lines += QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    }
    QVERIFY(!lines.isEmpty());
    const QString all = lines.join(QLatin1Char('\n'));
    for (const char *expected :
         {"Начало работы с устройством", "Серийный номер: PSN000012345",
          "Текущее состояние модулей:", "Модуль в слоте 1 (Vomar-X): Не отвечает",
          "Модуль в слоте 3 ", "Слот неисправен", "Авария ФАПЧ", "Заменен"})
        QVERIFY2(all.contains(QString::fromUtf8(expected)), expected);
    for (const char *english : {"No response", "Serial number", "PLL failure", "Unknown"})
        QVERIFY2(!all.contains(QLatin1String(english)), english);
}

void TestWindowEnglish::russianWindowShowsQtInRussian()
{
    QVERIFY(Language::install(QStringLiteral("ru"), qApp));
    Chassis tarselX = chassisInEveryState(Sim::Model::TarselX, 12346);
    const QStringList ports {tarselX->slavePath()};
    MainWindow window(SearchSetup {PortCatalog::fixed(ports), PortExclusion(), ports});
    window.show();
    auto *tabs = window.findChild<QTabWidget *>(QStringLiteral("tabs"));
    QTRY_COMPARE_WITH_TIMEOUT(tabs->count(), 1, 10000);
    SettingsView *page = pageOf(tabs, SearchDevice::TarselX);
    ModalAnswers answers;
    answers.fileToChoose = scratch.filePath(QStringLiteral("notes.bsk"));
    // The link takes input once the chassis' first full read is in.
    auto *update = page->findChild<QPushButton *>(QStringLiteral("updateFirmwareBtn"));
    QTRY_VERIFY_WITH_TIMEOUT(update->isEnabled(), 5000);
    update->click();
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeModalWidget() == nullptr, 5000);
    QVERIFY2(answers.titles.contains(QStringLiteral("Выберите файл прошивки")),
             qPrintable(answers.titles.join(QLatin1String(" | "))));
    // The file dialog's labels and buttons ("Папка:", "Имя файла:", "Открыть", "Отмена"...):
    // no English word of Qt's beside the program's Russian.
    QStringList english;
    static const QRegularExpression latinWord(QStringLiteral("\\b[A-Za-z]{3,}\\b"));
    for (const QString &text : answers.texts) {
        const int colon = text.indexOf(QLatin1String(": "));
        const QString where = text.left(colon);
        const QString shown = text.mid(colon + 2);
        if ((where.endsWith(QLatin1String("Label")) || where.contains(QLatin1String("Button")))
            && latinWord.match(QString(shown).remove(QLatin1Char('&'))).hasMatch())
            english << text;
    }
    QVERIFY2(english.isEmpty(), qPrintable(english.join(QLatin1Char('\n'))));
    QVERIFY2(!withCyrillic(answers.texts).isEmpty(), "nothing Russian on the file dialog");
}

QTEST_MAIN(TestWindowEnglish)
#include "tst_windowenglish.moc"
