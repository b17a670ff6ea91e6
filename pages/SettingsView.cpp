#include "SettingsView.h"

#include "ConfigViewModel.h"
#include "EventLog.h"
#include "Module.h"
#include "NameRepository.h"
#include "TransactionInvoker.h"
#include "interfaces/GetAllDeviceInfo.h"
#include "interfaces/TransactionFabric.h"
#include "interfaces/UpdateDeviceInfo.h"
#include "ui_SettingsView.h"

#include <QtCore/QTimer>
#include <QtWidgets/QHeaderView>

namespace {

constexpr int PollIntervalMs = 800;

} // namespace

SettingsView::SettingsView(const DeviceContext &context)
    : device(context.moduleFabric, context.deviceType)
    , transactionFabric(context.transactionFabric)
    , nameRepository(context.nameRepository)
    , invoker(context.invoker)
    , ui(std::make_unique<Ui::SettingsView>())
    , eventLog(new EventLog(&device, this))
    , pollTimer(new QTimer(this))
{
    pollTimer->setInterval(PollIntervalMs);
    pollTimer->setSingleShot(true);
    connect(pollTimer, &QTimer::timeout, this, &SettingsView::requestDeviceUpdate);

    ui->setupUi(this);
    setControlsEnabled(false);

    auto *model = new ConfigViewModel(&device, ui->configTable);
    connect(&device, &Device::moduleReplaced, model, &ConfigViewModel::watchModule);
    ui->configTable->setModel(model);
    ui->configTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    ui->configTable->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    model->setLevelColumnShown(device.model() == SearchDevice::TarselX);

    // A Tarsel reports no firmware version and cannot be updated.
    const bool tarselX = device.model() == SearchDevice::TarselX;
    ui->deviceSoftwareVersionLabel->setVisible(tarselX);
    ui->softVerWrapper->setVisible(tarselX);

    requestAllDeviceInfo();
}

// Members go in reverse order: the form, the shared services (the last share of the invoker stops
// the chassis' worker and closes its port), then the device with its modules.
SettingsView::~SettingsView() = default;

QString SettingsView::type() const
{
    return device.modelName();
}

void SettingsView::requestAllDeviceInfo()
{
    auto *transaction = transactionFabric->createGetAllDeviceInfo();
    connect(transaction, &Interfaces::GetAllDeviceInfo::success, this,
            [this](const Interfaces::GetAllDeviceInfo::Response &r) {
                device.setInfo(r.info);
                device.setName(nameRepository->name(device.modelName(), device.serialNumberText()));
                device.setConfig(r.config());
                device.setThresholdLevels(r.thresholdLevels);
                device.setSignalLevels(r.signalLevels);
                eventLog->start(r.latchedLowSignal, r.latchedNotResponding, r.latchedPllFailure);
                setControlsEnabled(true);
                ui->name->setText(device.name());
                ui->serialNumber->setText(device.serialNumberText());
                ui->softwareVersion->setText(device.firmwareVersionText());
                pollTimer->start();
            });
    connect(transaction, &Interfaces::Transaction::failure, this, &SettingsView::disconnected);
    invoker->enqueue(transaction);
}

void SettingsView::requestDeviceUpdate()
{
    auto *transaction = transactionFabric->createUpdateDeviceInfo();
    connect(transaction, &Interfaces::UpdateDeviceInfo::success, this,
            [this](const Interfaces::UpdateDeviceInfo::Response &u) {
                device.applyUpdate(u);
                pollTimer->start();
            });
    connect(transaction, &Interfaces::Transaction::failure, this, &SettingsView::disconnected);
    invoker->enqueue(transaction);
}

void SettingsView::setControlsEnabled(bool on)
{
    for (QWidget *widget :
         {static_cast<QWidget *>(ui->configTable), static_cast<QWidget *>(ui->name),
          static_cast<QWidget *>(ui->createBackupBtn), static_cast<QWidget *>(ui->restoreBackupBtn),
          static_cast<QWidget *>(ui->saveChangesBtn), static_cast<QWidget *>(ui->updateFirmwareBtn),
          static_cast<QWidget *>(ui->serialNumber), static_cast<QWidget *>(ui->softwareVersion)})
        widget->setEnabled(on);
}

void SettingsView::on_name_editingFinished()
{
    const QString text = ui->name->text();
    device.setName(text);
    nameRepository->setName(device.modelName(), device.serialNumberText(), text);
}

void SettingsView::mousePressEvent(QMouseEvent *event)
{
    // A click on the page background commits a name being edited.
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    QWidget::mousePressEvent(event);
}
