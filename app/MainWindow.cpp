#include "MainWindow.h"

#include "ui_MainWindow.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDataStream>
#include <QtCore/QSettings>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyle>

namespace {

const QString SettingsFile = QStringLiteral("settings.ini");
const QString GeometryKey = QStringLiteral("geometry");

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

} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::MainWindow>())
{
    ui->setupUi(this);
    ui->tabs->hide();
    ui->mainWindowEmptyLbl->show();
    ui->version->setText(QStringLiteral("v%1").arg(QCoreApplication::applicationVersion()));
    ui->title->setText(tr("Демодуляторы Tarsel и Tarsel-X"));
    connect(ui->tabs, &QTabWidget::currentChanged, this, &MainWindow::onCurrentTabChanged);
    restoreGeometryFromSettings();
}

MainWindow::~MainWindow()
{
    ui->tabs->hide();
    ui->mainWindowEmptyLbl->show();
    saveGeometryToSettings();
}

void MainWindow::onCurrentTabChanged(int index)
{
    if (index == -1)
        ui->title->setText(tr("Демодуляторы Tarsel и Tarsel-X"));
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
