#include "MainWindow.h"

#include "AlarmWatch.h"
#include "AttentionMarks.h"
#include "BlockedCloseWatch.h"
#include "ChassisTitle.h"
#include "DesktopNotifier.h"
#include "LostChassisPage.h"
#include "MiniView.h"
#include "Module.h"
#include "ModuleStatus.h"
#include "NameRepository.h"
#include "PortCatalog.h"
#include "PortDiagnostics.h"
#include "SettingsView.h"
#include "StoreBeforeClose.h"
#include "WindowGeometry.h"
#include "ui_MainWindow.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QSettings>
#include <QtGui/QCloseEvent>
#include <QtGui/QResizeEvent>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
// QtWidgets in Qt 5, QtGui in Qt 6.
#include <QShortcut>
#include <QtWidgets/QStyle>
#include <QtWidgets/QTabBar>
#include <algorithm>

const QString MainWindow::SettingsFile = QStringLiteral("settings.ini");

namespace {

const QString GeometryKey = QStringLiteral("geometry");
constexpr int MaxTabs = 4;

QString chassisKey(const QString &model, const QString &serialNumber)
{
    return model + QLatin1Char('\n') + serialNumber;
}

// A page's reaction can be inside the event loop of a modal dialog (a message, a file dialog) when
// its chassis goes away. Deleted from within that loop, the page would take the dialog with it
// while the reaction still runs on it; so the page goes once no modal dialog is open any more.
void deleteOnceNoDialogIsOpen(QWidget *page)
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal) {
        page->deleteLater();
        return;
    }
    QObject::connect(modal, &QObject::destroyed, page, [page] { deleteOnceNoDialogIsOpen(page); });
}

} // namespace

MainWindow::MainWindow(QWidget *parent)
    : MainWindow(PortCatalog::system(), parent)
{ }

MainWindow::MainWindow(std::shared_ptr<const PortCatalog> ports, QWidget *parent)
    : MainWindow(SearchSetup {std::move(ports), PortExclusion(), QStringList()}, parent)
{ }

MainWindow::MainWindow(SearchSetup setup, QWidget *parent)
    : QWidget(parent)
    , setup(std::move(setup))
    , ui(std::make_unique<Ui::MainWindow>())
    , notifications(new DesktopNotifier(this))
{
    ui->setupUi(this);
    attention = new AttentionMarks(this, ui->tabs);
    noRoom = new QLabel(this);
    noRoom->setObjectName(QStringLiteral("noRoomLbl"));
    noRoom->setWordWrap(true);
    noRoom->setTextFormat(Qt::PlainText);
    noRoom->setStyleSheet(QStringLiteral("QLabel { font-weight: bold; color: #CC0000; }"));
    noRoom->hide();
    ui->verticalLayout->insertWidget(ui->verticalLayout->indexOf(ui->tabs) + 1, noRoom);
    // The update's progress dialog blocks the window: its close button still gets the answer.
    new BlockedCloseWatch(this, [this] { firmwareUpdateRuns(); });
    showSearching(true);
    ui->version->setText(QStringLiteral("v%1").arg(QCoreApplication::applicationVersion()));
    ui->title->setText(tr("Демодуляторы Tarsel и Tarsel-X"));
    connect(ui->tabs, &QTabWidget::currentChanged, this, &MainWindow::onCurrentTabChanged);
    // The wheel over the overviews would switch the chassis shown.
    ui->tabs->tabBar()->installEventFilter(this);
    ui->tabs->installEventFilter(this);
    // A small mark, so that four overviews fit the window's smallest height with their marks.
    ui->tabs->tabBar()->setIconSize(QSize(12, 12));
    // Ctrl+Tab goes to the next chassis wherever the keyboard is: the table and the module pages
    // would otherwise take it for a move between their own cells and fields.
    const auto switchTabs = [this](int step) {
        const int count = ui->tabs->count();
        if (count > 1)
            ui->tabs->setCurrentIndex((ui->tabs->currentIndex() + step + count) % count);
    };
    for (const QKeySequence &keys :
         {QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown)})
        connect(new QShortcut(keys, this), &QShortcut::activated, this,
                [switchTabs] { switchTabs(1); });
    for (const QKeySequence &keys : {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
                                     QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab),
                                     QKeySequence(Qt::CTRL | Qt::Key_PageUp)})
        connect(new QShortcut(keys, this), &QShortcut::activated, this,
                [switchTabs] { switchTabs(-1); });
    restoreGeometryFromSettings();

    contexts = DeviceContext::forEachModel(
        std::make_shared<NameRepository>(new QFile(QStringLiteral("devices.xml"))));

    search = std::make_unique<DeviceSearch>(this->setup.catalog, this->setup.exclusion);
    connect(search.get(), &DeviceSearch::found, this, &MainWindow::onDeviceFound);
    connect(search.get(), &DeviceSearch::passFinished, this, &MainWindow::showPortProblems);
    search->setRestPeriod(this->setup.portRestMs);
    search->setGuard(this->setup.guard);
    searchForFreeTabs();
    search->start();
}

MainWindow::~MainWindow()
{
    // The program ends without the question of closeEvent (a logout, SIGTERM): the chassis' event
    // logs say what was not stored, as after "Закрыть без сохранения".
    for (int i = 0; i < ui->tabs->count(); ++i) {
        if (auto *page = qobject_cast<SettingsView *>(ui->tabs->widget(i)))
            page->dropUnsavedChanges();
    }
    while (ui->tabs->count() > 0) {
        QWidget *overview = ui->tabs->tabBar()->tabButton(0, QTabBar::LeftSide);
        QWidget *page = ui->tabs->widget(0);
        ui->tabs->removeTab(0);
        overview->deleteLater();
        page->deleteLater();
    }
    for (auto it = waiting.cbegin(); it != waiting.cend(); ++it) {
        it.key()->dropUnsavedChanges();
        delete it.value();
        delete it.key();
    }
    waiting.clear();
    tabPorts.clear();
    readPages.clear();
    showSearching(true);
    saveGeometryToSettings();
    search.reset();
    ui.reset();
    contexts.clear();
}

// The search hands over no more chassis than there are free tabs; with all four tabs taken by
// connected chassis it rests until one goes. A lost chassis' tab leaves its place to the search:
// the chassis must be found when it answers again.
void MainWindow::searchForFreeTabs()
{
    search->setCapacity(std::max(0, MaxTabs - connectedChassisCount()));
}

int MainWindow::connectedChassisCount() const
{
    int count = waiting.size();
    for (int i = 0; i < ui->tabs->count(); ++i) {
        if (qobject_cast<SettingsView *>(ui->tabs->widget(i)))
            ++count;
    }
    return count;
}

void MainWindow::onDeviceFound(const FoundPort &chassis)
{
    DeviceContext context = contexts.at(chassis.type);
    // From now on the invoker that found the chassis, with its open port, serves that chassis.
    context.invoker = chassis.invoker;
    context.port = chassis.port;
    auto *page = new SettingsView(context);
    auto *overview = new MiniView(&page->device);
    connect(overview, &MiniView::controlModuleChanged, page, &SettingsView::changeControlModule);
    connect(overview, &MiniView::resized, this, [this, overview] { remeasureTab(overview); });
    tabPorts.insert(page, chassis.port);
    if (chassis.throughMonitor)
        throughMonitor.insert(page);
    overview->setSimulated(isSimulated(page));

    connect(page, &SettingsView::disconnected, this, [this, page] { onDeviceDisconnected(page); });
    followAlarms(page);
    // A device that answers the identification but never its full read would come and go for
    // ever; the search rests its port once that has happened twice in a row.
    connect(&page->device, &Device::infoChanged, this, [this, page, port = chassis.port] {
        if (!readPages.contains(page)) {
            readPages.insert(page);
            search->fullReadSucceeded(port);
            placeReadChassis(page);
        }
    });
    connect(page, &SettingsView::unsavedChangesChanged, this, [this, page] { decorateTab(page); });
    if (ui->tabs->count() < MaxTabs)
        addChassisTab(page, overview);
    else
        waiting.insert(page, overview);
    searchForFreeTabs();
}

void MainWindow::addChassisTab(SettingsView *page, MiniView *overview)
{
    const int index = ui->tabs->addTab(page, QString());
    ui->tabs->tabBar()->setTabButton(index, QTabBar::LeftSide, overview);
    showSearching(false);
    fitOverviews();
}

void MainWindow::placeReadChassis(SettingsView *page)
{
    const QString key = chassisKey(page->type(), page->device.serialNumberText());
    // Its tab may have been closed or taken meanwhile: its loss goes off the desktop all the same.
    const auto lostTitle = lostTitles.constFind(key);
    if (lostTitle != lostTitles.constEnd()) {
        notifications->chassisBack(*lostTitle);
        lostTitles.erase(lostTitle);
    }
    LostChassisPage *own = nullptr;
    LostChassisPage *silentLongest = nullptr;
    for (int i = 0; i < ui->tabs->count(); ++i) {
        auto *lost = qobject_cast<LostChassisPage *>(ui->tabs->widget(i));
        if (!lost)
            continue;
        if (chassisKey(lost->model(), lost->serialNumber()) == key)
            own = lost;
        else if (!lost->hasAlarms() && (!silentLongest || lost->since() < silentLongest->since()))
            silentLongest = lost;
    }
    if (MiniView *overview = waiting.take(page)) {
        // Every place was taken when it was found: it takes its own tab back, a place that came
        // free meanwhile, or that of the chassis silent longest without an alarm (whose loss the
        // event log and the desktop have reported). An alarm stays in sight until the operator
        // closes its tab.
        if (own)
            takeOverLostTab(page, own, overview);
        else if (ui->tabs->count() < MaxTabs)
            addChassisTab(page, overview);
        else if (silentLongest)
            takeOverLostTab(page, silentLongest, overview);
        else
            turnAway(page, overview);
        searchForFreeTabs();
        return;
    }
    if (own)
        takeOverLostTab(page, own, nullptr);
}

void MainWindow::turnAway(SettingsView *page, MiniView *overview)
{
    delete overview;
    // Its alarms are told when it is shown.
    if (auto *watch = page->findChild<AlarmWatch *>())
        disconnect(watch, nullptr, this, nullptr);
    const QString title = ChassisTitle::text(page->device.name(), page->device.serialNumberText());
    const QString port = tabPorts.take(page);
    readPages.remove(page);
    search->rest(port);
    turnedAway.insert(chassisKey(page->type(), page->device.serialNumberText()), port);
    page->hide();
    deleteOnceNoDialogIsOpen(page);
    // Said once: the same chassis found again after its rest changes nothing in the text.
    QStringList named = noRoom->property("chassis").toStringList();
    if (named.contains(title))
        return;
    named << title;
    noRoom->setProperty("chassis", named);
    const QString text = named.size() == 1
        ? tr("Найдено устройство %1, но все четыре вкладки заняты, а устройства без связи на них "
             "в аварии. Закройте вкладку одного из них, чтобы показать новое устройство.")
        : tr("Найдены устройства %1, но все четыре вкладки заняты, а устройства без связи на них "
             "в аварии. Закройте вкладку одного из них, чтобы показать новые устройства.");
    noRoom->setText(text.arg(named.join(QStringLiteral(", "))));
    noRoom->show();
}

void MainWindow::takeOverLostTab(SettingsView *page, LostChassisPage *lost, MiniView *overview)
{
    QTabBar *bar = ui->tabs->tabBar();
    const bool current = ui->tabs->currentWidget() == lost;
    keepKeyboardFrom(lost);
    if (overview) {
        const int index = ui->tabs->insertTab(ui->tabs->indexOf(lost), page, QString());
        bar->setTabButton(index, QTabBar::LeftSide, overview);
    } else {
        bar->moveTab(ui->tabs->indexOf(page), ui->tabs->indexOf(lost));
    }
    if (current)
        ui->tabs->setCurrentWidget(page);
    closeLostTab(lost);
}

void MainWindow::closeLostTab(LostChassisPage *lost)
{
    const int index = ui->tabs->indexOf(lost);
    if (index == -1)
        return;
    keepKeyboardFrom(lost);
    QWidget *overview = ui->tabs->tabBar()->tabButton(index, QTabBar::LeftSide);
    ui->tabs->removeTab(index);
    if (overview)
        overview->deleteLater();
    lost->deleteLater();
    // A place came free: the chassis turned away are tried again at the next pass.
    for (const QString &port : qAsConst(turnedAway))
        search->endRest(port);
    turnedAway.clear();
    noRoom->setProperty("chassis", QStringList());
    noRoom->hide();
    showSearching(ui->tabs->count() == 0);
    fitOverviews();
    searchForFreeTabs();
}

void MainWindow::keepKeyboardFrom(QWidget *page)
{
    QWidget *focused = QApplication::focusWidget();
    if (focused && (focused == page || page->isAncestorOf(focused)))
        ui->tabs->tabBar()->setFocus(Qt::OtherFocusReason);
}

void MainWindow::onDeviceDisconnected(SettingsView *page)
{
    if (MiniView *unseen = waiting.take(page)) {
        delete unseen;
        if (!readPages.remove(page))
            search->fullReadFailed(tabPorts.value(page));
        tabPorts.remove(page);
        deleteOnceNoDialogIsOpen(page);
        searchForFreeTabs();
        return;
    }
    const int index = ui->tabs->indexOf(page);
    if (index == -1)
        return;
    QTabBar *bar = ui->tabs->tabBar();
    auto *overview = qobject_cast<MiniView *>(bar->tabButton(index, QTabBar::LeftSide));
    keepKeyboardFrom(page);
    // Only a chassis that was read is known to the operator by name and number: its tab stays,
    // with what it showed last, in place of the page that can no longer reach it.
    const auto *watch = page->findChild<AlarmWatch *>();
    if (watch && watch->isChassisKnown() && overview) {
        const QString title
            = ChassisTitle::text(page->device.name(), page->device.serialNumberText());
        notifications->chassisLost(title);
        lostTitles.insert(chassisKey(page->type(), page->device.serialNumberText()), title);
        QStringList alarms;
        for (int slot = 0; slot < page->device.moduleCount(); ++slot) {
            const Module *module = page->device.module(slot);
            if (module->status())
                alarms << tr("Слот %1 (%2): %3")
                              .arg(QString::number(slot), module->name(),
                                   statusName(module->status()));
        }
        const QDateTime since = QDateTime::currentDateTime();
        auto *lost = new LostChassisPage(page->type(), page->device.serialNumberText(), title,
                                         since, alarms);
        connect(lost, &LostChassisPage::closeRequested, this, [this, lost] { closeLostTab(lost); });
        const bool current = ui->tabs->currentIndex() == index;
        // The page goes after the lost one has taken its place, so no other chassis' page is
        // shown meanwhile (it would count as seen, and its field could take the keyboard).
        bar->setTabButton(index, QTabBar::LeftSide, nullptr);
        ui->tabs->insertTab(index, lost, QString());
        bar->setTabButton(index, QTabBar::LeftSide, overview);
        overview->setTitleMarker(QString(), QString());
        overview->setLost(since);
        if (current)
            ui->tabs->setCurrentIndex(index);
        ui->tabs->removeTab(index + 1);
        attention->alarm(lost);
    } else {
        ui->tabs->removeTab(index);
        if (overview)
            overview->deleteLater();
    }
    if (!readPages.remove(page))
        search->fullReadFailed(tabPorts.value(page));
    tabPorts.remove(page);
    throughMonitor.remove(page);
    page->hide();
    deleteOnceNoDialogIsOpen(page);
    showSearching(ui->tabs->count() == 0);
    fitOverviews();
    searchForFreeTabs();
}

void MainWindow::onCurrentTabChanged(int index)
{
    if (index == -1) {
        ui->title->setText(tr("Демодуляторы Tarsel и Tarsel-X"));
        setWindowTitle(QString());
        return;
    }
    const QWidget *page = ui->tabs->widget(index);
    const QString title = tr("Демодулятор %1").arg(page->property("type").toString());
    // A simulated chassis is marked in the header and the title bar, so a screenshot of a demo is
    // never mistaken for a real plant. Otherwise the title bar shows the application's name.
    if (isSimulated(page)) {
        ui->title->setText(title + QLatin1Char(' ') + tr("(симуляция)"));
        setWindowTitle(ui->title->text());
    } else if (throughMonitor.contains(page)) {
        // The monitor holds the line: the operator works beside it, not instead of it.
        ui->title->setText(title + QLatin1Char(' ') + tr("(через монитор)"));
        setWindowTitle(QString());
    } else {
        ui->title->setText(title);
        setWindowTitle(QString());
    }
}

void MainWindow::followAlarms(SettingsView *page)
{
    auto *watch = new AlarmWatch(&page->device, page);
    const Device *device = &page->device;
    connect(watch, &AlarmWatch::alarmRaised, this,
            [this, page, device](int slot, const QString &type, const QString &state) {
                attention->alarm(page);
                notifications->alarm(ChassisTitle::text(device->name(), device->serialNumberText()),
                                     slot, type, state);
            });
    connect(watch, &AlarmWatch::alarmCleared, this, [this, device](int slot, const QString &type) {
        notifications->returned(ChassisTitle::text(device->name(), device->serialNumberText()),
                                slot, type);
    });
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // A value typed or stepped in a field counts once the field lets it go: taken now, it is an
    // edit the question below asks about, instead of one the field hands over on its way out.
    QPointer<QWidget> editing = QApplication::focusWidget();
    if (editing && editing->window() == this)
        editing->clearFocus();
    else
        editing = nullptr;
    if (storingBeforeClose || firmwareUpdateRuns() || !mayCloseWithUnsavedChanges()) {
        event->ignore();
        // The window stays: the operator goes on where they were.
        if (editing && editing->isVisible())
            editing->setFocus(Qt::OtherFocusReason);
        return;
    }
    QWidget::closeEvent(event);
}

bool MainWindow::mayCloseWithUnsavedChanges()
{
    QList<SettingsView *> pages;
    QStringList lines;
    for (int i = 0; i < ui->tabs->count(); ++i) {
        auto *page = qobject_cast<SettingsView *>(ui->tabs->widget(i));
        if (page && page->hasUnsavedChanges()) {
            pages << page;
            lines << QStringLiteral("%1: %2").arg(
                ChassisTitle::text(page->device.name(), page->device.serialNumberText()),
                page->unsavedChanges());
        }
    }
    if (pages.isEmpty())
        return true;
    // One question for every chassis, as a box on the heap: a chassis lost meanwhile takes its
    // page, never the box.
    QPointer<QMessageBox> box = new QMessageBox(
        QMessageBox::Warning, tr("Несохраненные изменения"),
        tr("Изменения конфигурации не сохранены в памяти устройств:\n\n%1\n\nСохранить их "
           "перед закрытием программы?")
            .arg(lines.join(QLatin1Char('\n'))),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
    box->button(QMessageBox::Save)->setText(tr("Сохранить все"));
    box->button(QMessageBox::Discard)->setText(tr("Закрыть без сохранения"));
    box->button(QMessageBox::Cancel)->setText(tr("Отмена"));
    box->setDefaultButton(QMessageBox::Save);
    box->setEscapeButton(QMessageBox::Cancel);
    const int answer = box->exec();
    delete box;
    // Pages lost while the question was open have said so in their event logs.
    pages.erase(std::remove_if(pages.begin(), pages.end(),
                               [this](SettingsView *page) {
                                   return ui->tabs->indexOf(page) == -1
                                       || !page->hasUnsavedChanges();
                               }),
                pages.end());
    if (answer == QMessageBox::Discard) {
        for (SettingsView *page : qAsConst(pages))
            page->dropUnsavedChanges();
        return true;
    }
    if (answer != QMessageBox::Save)
        return false;
    if (pages.isEmpty())
        return true;
    storingBeforeClose = true;
    auto *store = new StoreBeforeClose(pages, this);
    connect(store, &StoreBeforeClose::done, this, [this](bool allStored) {
        storingBeforeClose = false;
        if (allStored)
            close();
    });
    return false;
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Every overview is in sight (fitOverviews), so the wheel has nothing to scroll there; it
    // must not switch the chassis shown either.
    if (ui && watched == ui->tabs->tabBar() && event->type() == QEvent::Wheel)
        return true;
    if (ui && watched == ui->tabs && event->type() == QEvent::Resize)
        fitOverviews();
    return QWidget::eventFilter(watched, event);
}

namespace {

// What a tab adds to the length of its overview: measured on a bar of the same style and shape,
// since styles and Qt versions differ by a few pixels here.
int tabOverhead(const QTabBar *bar)
{
    constexpr int ButtonLength = 100;
    QTabBar probe;
    probe.setStyle(bar->style());
    probe.setFont(bar->font());
    probe.setShape(bar->shape());
    probe.setExpanding(false);
    probe.addTab(QString());
    auto *button = new QWidget;
    button->setFixedSize(ButtonLength, ButtonLength);
    probe.setTabButton(0, QTabBar::LeftSide, button);
    const QRect tab = probe.tabRect(0);
    const QTabBar::Shape shape = bar->shape();
    const bool vertical = shape == QTabBar::RoundedWest || shape == QTabBar::RoundedEast
        || shape == QTabBar::TriangularWest || shape == QTabBar::TriangularEast;
    return (vertical ? tab.height() : tab.width()) - ButtonLength;
}

} // namespace

void MainWindow::fitOverviews()
{
    if (!ui)
        return;
    QTabBar *bar = ui->tabs->tabBar();
    QList<MiniView *> overviews;
    for (int i = 0; i < bar->count(); ++i) {
        if (auto *overview = qobject_cast<MiniView *>(bar->tabButton(i, QTabBar::LeftSide)))
            overviews << overview;
    }
    // Each tab takes a few pixels of its own (its chassis' alarm mark lies over them).
    const int perTab = tabOverhead(bar);
    const int available = ui->tabs->height() - perTab * overviews.size();
    MiniView::Form form = MiniView::Form::Tight;
    for (MiniView::Form candidate : {MiniView::Form::Full, MiniView::Form::Compact}) {
        int needed = 0;
        for (const MiniView *overview : qAsConst(overviews))
            needed += overview->heightOf(candidate);
        if (needed <= available) {
            form = candidate;
            break;
        }
    }
    for (int i = 0; i < bar->count(); ++i) {
        auto *overview = qobject_cast<MiniView *>(bar->tabButton(i, QTabBar::LeftSide));
        if (!overview || overview->form() == form)
            continue;
        overview->setForm(form);
        remeasureTab(overview);
    }
}

void MainWindow::remeasureTab(MiniView *overview)
{
    QTabBar *bar = ui->tabs->tabBar();
    for (int i = 0; i < bar->count(); ++i) {
        if (bar->tabButton(i, QTabBar::LeftSide) != overview)
            continue;
        // The bar sizes its tabs by their buttons when a button is set (setting the same one
        // again would hide it).
        bar->setTabButton(i, QTabBar::LeftSide, nullptr);
        bar->setTabButton(i, QTabBar::LeftSide, overview);
    }
}

void MainWindow::decorateTab(SettingsView *page)
{
    const int index = ui->tabs->indexOf(page);
    auto *overview
        = qobject_cast<MiniView *>(ui->tabs->tabBar()->tabButton(index, QTabBar::LeftSide));
    if (index == -1 || !overview)
        return;
    if (page->hasUnsavedChanges())
        overview->setTitleMarker(QStringLiteral("*"),
                                 tr("Не сохранено: %1").arg(page->unsavedChanges()));
    else
        overview->setTitleMarker(QString(), QString());
}

bool MainWindow::firmwareUpdateRuns()
{
    QStringList names;
    for (int i = 0; i < ui->tabs->count(); ++i) {
        auto *page = qobject_cast<SettingsView *>(ui->tabs->widget(i));
        if (page && page->isUpdatingFirmware())
            names << ChassisTitle::text(page->device.name(), page->device.serialNumberText());
    }
    if (names.isEmpty())
        return false;
    QMessageBox::warning(this, tr("Обновление прошивки"),
                         tr("Идет обновление прошивки устройства %1. Программу можно закрыть "
                            "после его окончания.")
                             .arg(names.join(QStringLiteral(", "))));
    return true;
}

bool MainWindow::isSimulated(const QWidget *page) const
{
    const QString port = tabPorts.value(page);
    return !port.isEmpty() && setup.simulatedPorts.contains(port);
}

void MainWindow::showSearching(bool searching)
{
    ui->tabs->setVisible(!searching);
    ui->mainWindowEmptyLbl->setVisible(searching);
    // The next search pass says again which ports it could not use.
    showPortProblems({});
}

void MainWindow::showPortProblems(const PortProblems &problems)
{
    QStringList ownPorts;
    for (const QString &port : qAsConst(tabPorts))
        ownPorts << port;
    const QStringList lines = PortDiagnostics::lines(problems, ownPorts);
    const bool shown = ui->mainWindowEmptyLbl->isVisibleTo(this) && !lines.isEmpty();
    ui->portProblemsLbl->setText(lines.join(QLatin1Char('\n')));
    ui->portProblemsLbl->setVisible(shown);
    // The searching text stays centred until there is something to say under it.
    ui->mainWindowEmptyLbl->setAlignment(shown ? Qt::AlignHCenter | Qt::AlignBottom
                                               : Qt::AlignCenter);
}

void MainWindow::restoreGeometryFromSettings()
{
    const QSettings settings(SettingsFile, QSettings::IniFormat);
    const QVariant stored = settings.value(GeometryKey);
    // A value that cannot be restored (a damaged file) gets the same placement as none at all.
    if (stored.isValid() && WindowGeometry::isRestorable(stored.toByteArray())
        && restoreGeometry(stored.toByteArray()))
        return;
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(),
                                    QGuiApplication::primaryScreen()->availableGeometry()));
}

void MainWindow::saveGeometryToSettings() const
{
    QSettings settings(SettingsFile, QSettings::IniFormat);
    settings.setValue(GeometryKey, saveGeometry());
}
