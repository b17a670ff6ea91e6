// Takes the docs' screenshots: the main window with a simulated Tarsel-X and Tarsel, each tab
// selected in turn, at the default 1280 x 600 and at a roomier size, then the Tarsel-X's module
// pages, the question a restore asks before it changes anything, its alarm history (with two
// earlier days of its event log) and the Tarsel-X with edits not yet stored. Offscreen or on a
// display. In the program's language: Russian unless --language en is given.
// Usage: tarsel-screenshots [--language ru|en] <output folder>
#include "Device.h"
#include "EventLog.h"
#include "Language.h"
#include "MainWindow.h"
#include "Module.h"
#include "ModuleFabric.h"
#include "ModuleType.h"
#include "PortCatalog.h"
#include "RestorePreview.h"
#include "SettingsView.h"
#include "SimulatedChassis.h"
#include "StartUp.h"
#include "VomarR.h"
#include "XmlSerializer.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QSaveFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableView>
#include <cstdio>

namespace {

void waitFor(const std::function<bool()> &condition, int msecs)
{
    const QDeadlineTimer deadline(msecs);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

// Two earlier days of the Tarsel-X's event log, written by the program's own log.
void writePastAlarms(quint32 serial)
{
    Device device(std::make_shared<ModuleFabric>(), SearchDevice::TarselX);
    DeviceInfo info;
    info.serialNumber = serial;
    info.firmwareVersion = 0x1203;
    device.setInfo(info);
    // The name the program gives a chassis it sees first.
    device.setName(QCoreApplication::translate("NameRepository", "Новое устройство #%1").arg(1));
    DeviceConfig config;
    for (int slot : {0, 2, 3, 9}) {
        config.slots[slot].setModuleType(
            quint8(slot == 3 ? ModuleType::VomarR : ModuleType::VomarX));
        config.slots[slot].setModulePresent(true);
        config.slots[slot].setFrequency(slot == 3 ? 100000 : 175250);
    }
    QDateTime now = QDateTime::currentDateTime().addDays(-2);
    now.setTime(QTime(8, 0));
    for (int day = 0; day < 2; ++day) {
        EventLog log(&device);
        log.setClock([&now] { return now; });
        device.setConfig(config);
        device.setErrors(0, 0, 0);
        log.start(0, 0, 0);
        const std::tuple<int, quint16, quint16, quint16> changes[]
            = {{35, 1u << 2, 0, 0}, {52, 0, 0, 0},        {190, 0, 1u << 3, 0},
               {4, 0, 0, 0},        {300, 0, 0, 1u << 0}, {1, 0, 0, 0}};
        for (const auto &[minutes, low, notResponding, pll] : changes) {
            now = now.addSecs(minutes * 60 + 17);
            device.setErrors(low, notResponding, pll);
        }
        now = now.addDays(1);
        now.setTime(QTime(8, 0));
    }
}

} // namespace

int main(int argc, char *argv[])
{
    StartUp::beforeApplication();
    QApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    QString language = QStringLiteral("ru");
    if (arguments.size() >= 2 && arguments.constFirst() == QLatin1String("--language")) {
        language = arguments.at(1);
        arguments = arguments.mid(2);
    }
    Language::install(language, &app);
    StartUp::setIdentity();
    const QString output = arguments.value(0, QStringLiteral("docs"));
    QDir().mkpath(output);

    // Names and logs of this run stay out of the way.
    QTemporaryDir scratch;
    const QString outputPath = QDir(output).absolutePath();
    QDir::setCurrent(scratch.path());
    EventLog::setDefaultBaseDirectory(scratch.path());
    writePastAlarms(12345);

    Sim::SimulatedChassis tarselX(Sim::Model::TarselX);
    Sim::SimulatedChassis tarsel(Sim::Model::Tarsel);
    tarselX.setSerialNumber(12345);
    tarsel.setSerialNumber(42);
    // A module in every state a slot can report.
    tarselX.setNotResponding(9, true);
    tarselX.setThreshold(0, 0x7F);
    tarselX.setSignalLevel(0, 0);
    tarselX.setPllFailure(2, true);
    tarselX.setSlotFailure(3, true);
    tarselX.setModuleReplaced(5, true);

    {
        // The searching page explaining the ports it could not use: a --port path that does not
        // exist and an excluded port, which is never opened.
        MainWindow searching(SearchSetup {
            PortCatalog::fixed({QStringLiteral("/dev/ttyUSB9"), QStringLiteral("/dev/ttyACM3")}),
            PortExclusion({QStringLiteral("/dev/ttyACM3")}),
            {}});
        searching.resize(1280, 600);
        searching.show();
        auto *problems = searching.findChild<QWidget *>(QStringLiteral("portProblemsLbl"));
        waitFor([problems] { return problems->isVisible(); }, 5000);
        searching.grab().save(outputPath + QStringLiteral("/searching-ports.png"));
    }

    {
        // Four chassis at the window's default (and smallest) size: every overview in sight.
        Sim::SimulatedChassis secondX(Sim::Model::TarselX);
        Sim::SimulatedChassis second(Sim::Model::Tarsel);
        secondX.setSerialNumber(12346);
        second.setSerialNumber(43);
        const QStringList four {tarselX.slavePath(), tarsel.slavePath(), secondX.slavePath(),
                                second.slavePath()};
        MainWindow window(SearchSetup {PortCatalog::fixed(four), PortExclusion(), four});
        window.resize(1280, 600);
        window.show();
        auto *tabs = window.findChild<QTabWidget *>(QStringLiteral("tabs"));
        waitFor([tabs] { return tabs->count() == 4; }, 20000);
        for (const QString type : {QStringLiteral("Tarsel-X"), QStringLiteral("Tarsel")}) {
            for (int i = 0; i < tabs->count(); ++i) {
                if (tabs->widget(i)->property("type").toString() == type) {
                    tabs->setCurrentIndex(i);
                    break;
                }
            }
            waitFor([] { return false; }, 2500); // a few polls, so the levels move
            window.grab().save(QStringLiteral("%1/%2.png").arg(outputPath, type.toLower()));
        }
    }

    const QStringList ports {tarselX.slavePath(), tarsel.slavePath()};
    MainWindow window(SearchSetup {PortCatalog::fixed(ports), PortExclusion(), ports});
    // Every screenshot at the window's default (and smallest) size.
    window.resize(1280, 600);
    window.show();
    QCoreApplication::processEvents();
    window.grab().save(outputPath + QStringLiteral("/searching.png"));

    auto *tabs = window.findChild<QTabWidget *>(QStringLiteral("tabs"));
    waitFor([tabs] { return tabs->count() == 2; }, 10000);
    if (tabs->count() != 2) {
        std::fprintf(stderr, "the simulated chassis were not found\n");
        return 1;
    }
    for (const QSize size : {QSize(1280, 600)}) {
        window.resize(size);
        const QString suffix = QStringLiteral("-1280x600");
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            waitFor([] { return false; }, 2500); // a few polls, so the levels move
            const QString type = tabs->widget(i)->property("type").toString().toLower();
            window.grab().save(QStringLiteral("%1/%2%3.png").arg(outputPath, type, suffix));
        }
    }

    // The module pages of the Tarsel-X's demo slots, opened from its table as the operator does.
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->widget(i)->property("type").toString() != QLatin1String("Tarsel-X"))
            continue;
        tabs->setCurrentIndex(i);
        QWidget *page = tabs->widget(i);
        auto *table = page->findChild<QTableView *>(QStringLiteral("configTable"));
        auto *stack = page->findChild<QStackedWidget *>(QStringLiteral("stackedWidget"));
        const std::pair<int, const char *> modules[]
            = {{0, "vomar-x"}, {3, "vomar-r"}, {2, "vomar"}};
        for (const auto &[slot, name] : modules) {
            Q_EMIT table->clicked(table->model()->index(slot, 0));
            waitFor([] { return false; }, 1000);
            window.grab().save(
                QStringLiteral("%1/module-%2.png").arg(outputPath, QLatin1String(name)));
            if (auto *back
                = stack->currentWidget()->findChild<QPushButton *>(QStringLiteral("backBtn")))
                back->click();
        }
        // "Восстановить" with a backup that differs from the chassis in a few settings: the
        // preview is taken and answered "Отмена", so nothing changes.
        auto *settings = qobject_cast<SettingsView *>(page);
        const auto other = settings->device.settingsCopy();
        other->module(0)->setFrequency(183250);
        other->module(1)->setDiagnostic(false);
        other->module(3)->setThresholdLevel(5);
        qobject_cast<VomarR *>(other->module(3))->setVolume(12);
        const QString backup = scratch.filePath(QStringLiteral("rack3.xml"));
        QSaveFile file(backup);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Text)
            || !XmlSerializer().write(file, *other) || !file.commit()) {
            std::fprintf(stderr, "the backup for the restore could not be written\n");
            return 1;
        }
        settings->setFileQuestion([backup](QWidget *, const QString &, const QString &,
                                           const QString &, bool) { return backup; });
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto *preview = qobject_cast<RestorePreview *>(QApplication::activeModalWidget());
            if (!preview)
                return;
            QCoreApplication::processEvents();
            preview->grab().save(outputPath + QStringLiteral("/restore-preview.png"));
            preview->reject();
        });
        answer.start(200);
        settings->findChild<QPushButton *>(QStringLiteral("restoreBackupBtn"))->click();

        page->findChild<QPushButton *>(QStringLiteral("alarmHistoryBtn"))->click();
        waitFor([] { return false; }, 1500);
        window.grab().save(outputPath + QStringLiteral("/alarm-history.png"));
    }

    // Edits not yet stored: the diagnostics of slot 0 and the control module.
    for (int i = 0; i < tabs->count(); ++i) {
        auto *page = qobject_cast<SettingsView *>(tabs->widget(i));
        if (!page || page->property("type").toString() != QLatin1String("Tarsel-X"))
            continue;
        tabs->setCurrentIndex(i);
        auto *table = page->findChild<QTableView *>(QStringLiteral("configTable"));
        auto *stack = page->findChild<QStackedWidget *>(QStringLiteral("stackedWidget"));
        Q_EMIT table->clicked(table->model()->index(0, 0));
        if (auto *diagnostic
            = stack->currentWidget()->findChild<QComboBox *>(QStringLiteral("diagnostic")))
            diagnostic->setCurrentIndex(1 - diagnostic->currentIndex());
        if (auto *back
            = stack->currentWidget()->findChild<QPushButton *>(QStringLiteral("backBtn")))
            back->click();
        page->changeControlModule(1);
        waitFor([] { return false; }, 1500);
        window.grab().save(outputPath + QStringLiteral("/unsaved.png"));
    }
    return 0;
}
