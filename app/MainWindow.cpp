#include "MainWindow.h"

#include "MiniView.h"
#include "NameRepository.h"
#include "PortCatalog.h"
#include "PortDiagnostics.h"
#include "SettingsView.h"
#include "StoreBeforeClose.h"
#include "TransactionInvoker.h"
#include "WindowGeometry.h"
#include "ui_MainWindow.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QSettings>
#include <QtGui/QCloseEvent>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QTabBar>
#include <algorithm>

const QString MainWindow::SettingsFile = QStringLiteral("settings.ini");

namespace {

const QString GeometryKey = QStringLiteral("geometry");
constexpr int MaxTabs = 4;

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
{
    ui->setupUi(this);
    showSearching(true);
    ui->version->setText(QStringLiteral("v%1").arg(QCoreApplication::applicationVersion()));
    ui->title->setText(tr("Демодуляторы Tarsel и Tarsel-X"));
    connect(ui->tabs, &QTabWidget::currentChanged, this, &MainWindow::onCurrentTabChanged);
    restoreGeometryFromSettings();

    contexts = DeviceContext::forEachModel(
        std::make_shared<NameRepository>(new QFile(QStringLiteral("devices.xml"))));

    startSearch();
}

MainWindow::~MainWindow()
{
    while (ui->tabs->count() > 0) {
        QWidget *overview = ui->tabs->tabBar()->tabButton(0, QTabBar::LeftSide);
        QWidget *page = ui->tabs->widget(0);
        ui->tabs->removeTab(0);
        overview->deleteLater();
        page->deleteLater();
    }
    tabPorts.clear();
    showSearching(true);
    saveGeometryToSettings();
    searchInvoker.reset();
    ui.reset();
    contexts.clear();
}

void MainWindow::startSearch()
{
    searchInvoker.reset();
    searchInvoker = std::make_unique<TransactionInvoker>();
    auto *search = new SearchDevice(setup.catalog, setup.exclusion);
    connect(search, &SearchDevice::foundOn, this,
            [this](const QString &port) { foundPort = port; });
    connect(search, &SearchDevice::found, this, &MainWindow::onDeviceFound);
    connect(search, &SearchDevice::passFinished, this, &MainWindow::showPortProblems);
    searchInvoker->enqueue(search);
}

void MainWindow::onDeviceFound(SearchDevice::DeviceType type)
{
    DeviceContext context = contexts.at(type);
    // From now on the invoker that found the chassis, with its open port, serves that chassis.
    context.invoker = std::move(searchInvoker);
    auto *page = new SettingsView(context);
    auto *overview = new MiniView(&page->device);
    connect(overview, &MiniView::controlModuleChanged, page, &SettingsView::changeControlModule);
    tabPorts.insert(page, foundPort);
    overview->setSimulated(isSimulated(page));

    const int index = ui->tabs->addTab(page, QString());
    ui->tabs->tabBar()->setTabButton(index, QTabBar::LeftSide, overview);
    showSearching(false);
    connect(page, &SettingsView::disconnected, this, [this, page] { onDeviceDisconnected(page); });
    connect(page, &SettingsView::unsavedChangesChanged, this, [this, page] { decorateTab(page); });
    if (ui->tabs->count() < MaxTabs)
        startSearch();
}

void MainWindow::onDeviceDisconnected(SettingsView *page)
{
    const int index = ui->tabs->indexOf(page);
    if (index == -1)
        return;
    if (ui->tabs->count() == MaxTabs)
        startSearch();
    QWidget *overview = ui->tabs->tabBar()->tabButton(index, QTabBar::LeftSide);
    ui->tabs->removeTab(index);
    tabPorts.remove(page);
    overview->deleteLater();
    page->hide();
    deleteOnceNoDialogIsOpen(page);
    showSearching(ui->tabs->count() == 0);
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
    } else {
        ui->title->setText(title);
        setWindowTitle(QString());
    }
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (storingBeforeClose || firmwareUpdateRuns() || !mayCloseWithUnsavedChanges()) {
        event->ignore();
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
            lines << QStringLiteral("\"%1\": %2").arg(page->device.name(), page->unsavedChanges());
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
            names << QStringLiteral("\"%1\"").arg(page->device.name());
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
