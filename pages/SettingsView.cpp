#include "SettingsView.h"

#include "ConfigViewModel.h"
#include "EventLog.h"
#include "Module.h"
#include "NameRepository.h"
#include "TransactionInvoker.h"
#include "interfaces/GetAllDeviceInfo.h"
#include "interfaces/SaveConfigToEprom.h"
#include "interfaces/SetThresholdLevels.h"
#include "interfaces/SettingsSerializer.h"
#include "interfaces/TransactionFabric.h"
#include "interfaces/UpdateDeviceInfo.h"
#include "ui_SettingsView.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSaveFile>
#include <QtCore/QTimer>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QMessageBox>

namespace {

constexpr int PollIntervalMs = 800;

QString askWithFileDialog(QWidget *parent, const QString &caption, const QString &directory,
                          const QString &filter, bool saving)
{
    return saving ? QFileDialog::getSaveFileName(parent, caption, directory, filter)
                  : QFileDialog::getOpenFileName(parent, caption, directory, filter);
}

} // namespace

SettingsView::SettingsView(const DeviceContext &context)
    : device(context.moduleFabric, context.deviceType)
    , transactionFabric(context.transactionFabric)
    , nameRepository(context.nameRepository)
    , invoker(context.invoker)
    , serializer(context.serializer)
    , ui(std::make_unique<Ui::SettingsView>())
    , eventLog(new EventLog(&device, this))
    , pollTimer(new QTimer(this))
    , fileQuestion(askWithFileDialog)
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
                device.setErrors(u.lowSignalMask, u.notRespondingMask, u.pllFailureMask);
                device.setSignalLevels(u.signalLevels);
                device.setRdsStereo(u.rdsMask, u.stereoMask);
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

void SettingsView::setFileQuestion(FileQuestion question)
{
    fileQuestion = std::move(question);
}

QString SettingsView::askForBackupFile(const QString &caption, bool saving)
{
    return fileQuestion(this, caption, QDir::currentPath(), serializer->filter(), saving);
}

void SettingsView::on_createBackupBtn_clicked()
{
    const QString path = askForBackupFile(tr("Выберите место для сохранения настроек"), true);
    if (path.isEmpty())
        return;
    const QString title = tr("Ошибка создания резервной копии настроек");
    // The old file stays intact until the new one is complete; a backup that did not reach the
    // disk whole (full disk, lost network drive) is never reported as saved.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        QMessageBox::warning(
            this, title,
            tr("Не удалось открыть файл для записи настроек: %1").arg(file.errorString()));
        return;
    }
    // QSaveFile keeps a small file in its buffer until commit, and commit does not see a failure
    // of that last write: flush first. A short write carries no reason; the second attempt gets
    // the system's (disk full, file too large).
    if (!serializer->write(file, device) || !(file.flush() || file.flush()) || !file.commit()) {
        QMessageBox::warning(this, title, file.errorString());
        return;
    }
    QMessageBox::information(this, QString(), tr("Настройки успешно сохранены"));
}

void SettingsView::on_restoreBackupBtn_clicked()
{
    const QString path = askForBackupFile(tr("Выберите файл настроек для восстановления"), false);
    if (path.isEmpty())
        return;
    const QString title = tr("Ошибка восстановления резервной копии настроек");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QMessageBox::warning(
            this, title,
            tr("Не удалось открыть файл для чтения настроек: %1").arg(file.errorString()));
        return;
    }
    QString result;
    const bool restored = serializer->restore(file, device, result);
    file.close();
    if (!restored) {
        QMessageBox::warning(this, title,
                             tr("Во время чтения файла настроек произошла ошибка: %1").arg(result));
        return;
    }
    storeRestoredConfiguration();
    // The chassis' answer to the store may arrive while the report is open.
    QMessageBox::information(this, tr("Отчет о восстановлении"), result);
}

void SettingsView::storeRestoredConfiguration()
{
    // The store carries no thresholds: a Tarsel-X takes restored thresholds through their own
    // exchange, before the store (a Tarsel's fabric offers none and its backup holds none).
    auto *thresholds = transactionFabric->createSetThresholdLevels(device.thresholdLevels());
    if (thresholds)
        connect(thresholds, &Interfaces::Transaction::failure, this, &SettingsView::disconnected);
    invoker->enqueue(thresholds);

    ui->saveChangesBtn->setEnabled(false);
    auto *save = transactionFabric->createSaveConfigToEprom(device.config());
    connect(save, &Interfaces::SaveConfigToEprom::success, this,
            [this] { ui->saveChangesBtn->setEnabled(true); });
    connect(save, &Interfaces::SaveConfigToEprom::wrongParametersDetected, this, [this] {
        QMessageBox::critical(
            this, tr("Ошибка сохранения параметров на устройство"),
            tr("Во время передачи новых параметров, устройство сообщило, что они не "
               "соответсвуют допустимым.\n\nЗа дополнительной информацией обратитесь к "
               "руководству пользователя данной программы."));
        ui->saveChangesBtn->setEnabled(true);
    });
    connect(save, &Interfaces::SaveConfigToEprom::deviceCorruptionDetected, this, [this] {
        QMessageBox::critical(
            this, tr("Ошибка сохранения параметров на устройство"),
            tr("Во время передачи новых параметров, устройство сообщило, что запись настроек "
               "невозможна из-за повреждения памяти.\n\nЗа дополнительной информацией "
               "обратитесь к руководству пользователя данной программы."));
        ui->saveChangesBtn->setEnabled(true);
    });
    connect(save, &Interfaces::Transaction::failure, this, &SettingsView::disconnected);
    invoker->enqueue(save);
}

void SettingsView::mousePressEvent(QMouseEvent *event)
{
    // A click on the page background commits a name being edited.
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    QWidget::mousePressEvent(event);
}
