#include "MainWindow.h"

#include "ui_MainWindow.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QSettings>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyle>

namespace {

const QString SettingsFile = QStringLiteral("settings.ini");
const QString GeometryKey = QStringLiteral("geometry");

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
    if (stored.isValid()) {
        restoreGeometry(stored.toByteArray());
        return;
    }
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(),
                                    QGuiApplication::primaryScreen()->availableGeometry()));
}

void MainWindow::saveGeometryToSettings() const
{
    QSettings settings(SettingsFile, QSettings::IniFormat);
    settings.setValue(GeometryKey, saveGeometry());
}
