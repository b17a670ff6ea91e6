#include "MainWindow.h"

#include "CsvSerializer.h"
#include "MiniView.h"
#include "ModuleFabric.h"
#include "ModuleViewFabric.h"
#include "NameRepository.h"
#include "PortCatalog.h"
#include "SettingsView.h"
#include "TransactionInvoker.h"
#include "XmlSerializer.h"
#include "tarsel/TransactionFabric.h"
#include "tarselx/TransactionFabric.h"
#include "ui_MainWindow.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDataStream>
#include <QtCore/QFile>
#include <QtCore/QSettings>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyle>
#include <QtWidgets/QTabBar>

namespace {

const QString SettingsFile = QStringLiteral("settings.ini");
const QString GeometryKey = QStringLiteral("geometry");
constexpr int MaxTabs = 4;

// QWidget::restoreGeometry accepts a value cut short after its magic number and places the window
// from zeros read past the end, so a damaged "settings.ini" would open a misplaced window. Accept
// only a value whose fixed part (magic, version, frame and normal geometry, screen, two flags) is
// complete and describes real rectangles.
bool isCompleteGeometry(const QByteArray &geometry)
{
    QDataStream stream(geometry);
    stream.setVersion(QDataStream::Qt_4_0);
    quint32 magic = 0;
    quint16 major = 0, minor = 0;
    QRect frame, normal;
    qint32 screen = 0;
    quint8 maximized = 0, fullScreen = 0;
    stream >> magic >> major >> minor >> frame >> normal >> screen >> maximized >> fullScreen;
    return stream.status() == QDataStream::Ok && magic == 0x1D9D0CB && frame.isValid()
        && normal.isValid();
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
    : QWidget(parent)
    , ports(std::move(ports))
    , ui(std::make_unique<Ui::MainWindow>())
{
    ui->setupUi(this);
    ui->tabs->hide();
    ui->mainWindowEmptyLbl->show();
    ui->version->setText(QStringLiteral("v%1").arg(QCoreApplication::applicationVersion()));
    ui->title->setText(tr("Демодуляторы Tarsel и Tarsel-X"));
    connect(ui->tabs, &QTabWidget::currentChanged, this, &MainWindow::onCurrentTabChanged);
    restoreGeometryFromSettings();

    // Both chassis models share one module fabric, one module view fabric and one name store.
    DeviceContext context;
    context.moduleFabric = std::make_shared<ModuleFabric>();
    context.moduleViewFabric = std::make_shared<ModuleViewFabric>();
    context.nameRepository
        = std::make_shared<NameRepository>(new QFile(QStringLiteral("devices.xml")));
    context.serializer = std::make_shared<XmlSerializer>();
    context.transactionFabric = std::make_shared<TarselX::TransactionFabric>();
    context.deviceType = SearchDevice::TarselX;
    contexts[SearchDevice::TarselX] = context;
    context.serializer = std::make_shared<CsvSerializer>();
    context.transactionFabric = std::make_shared<Tarsel::TransactionFabric>();
    context.deviceType = SearchDevice::Tarsel;
    contexts[SearchDevice::Tarsel] = context;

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
    ui->tabs->hide();
    ui->mainWindowEmptyLbl->show();
    saveGeometryToSettings();
    searchInvoker.reset();
    ui.reset();
    contexts.clear();
}

void MainWindow::startSearch()
{
    searchInvoker.reset();
    searchInvoker = std::make_unique<TransactionInvoker>();
    auto *search = new SearchDevice(ports);
    connect(search, &SearchDevice::found, this, &MainWindow::onDeviceFound);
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

    const int index = ui->tabs->addTab(page, QString());
    ui->tabs->tabBar()->setTabButton(index, QTabBar::LeftSide, overview);
    ui->tabs->show();
    ui->mainWindowEmptyLbl->hide();
    connect(page, &SettingsView::disconnected, this, [this, page] { onDeviceDisconnected(page); });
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
    overview->deleteLater();
    page->hide();
    deleteOnceNoDialogIsOpen(page);
    const bool anyLeft = ui->tabs->count() > 0;
    ui->tabs->setVisible(anyLeft);
    ui->mainWindowEmptyLbl->setVisible(!anyLeft);
}

void MainWindow::onCurrentTabChanged(int index)
{
    if (index == -1) {
        ui->title->setText(tr("Демодуляторы Tarsel и Tarsel-X"));
        return;
    }
    ui->title->setText(
        tr("Демодулятор %1").arg(ui->tabs->widget(index)->property("type").toString()));
}

void MainWindow::restoreGeometryFromSettings()
{
    const QSettings settings(SettingsFile, QSettings::IniFormat);
    const QVariant stored = settings.value(GeometryKey);
    // A value that cannot be restored (a damaged file) gets the same placement as none at all.
    if (stored.isValid() && isCompleteGeometry(stored.toByteArray())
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
