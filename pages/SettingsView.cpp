#include "SettingsView.h"

#include "AlarmHistoryView.h"
#include "BackupTarget.h"
#include "BackupTexts.h"
#include "ChassisAnswerTexts.h"
#include "ChassisTitle.h"
#include "Commands.h"
#include "ConfigTableLayout.h"
#include "ConfigViewModel.h"
#include "EventLog.h"
#include "FirmwareUpdateFlow.h"
#include "Module.h"
#include "ModuleView.h"
#include "NameRepository.h"
#include "RestoreFlow.h"
#include "SettingsChanges.h"
#include "TransactionInvoker.h"
#include "UnsavedChanges.h"
#include "interfaces/GetAllDeviceInfo.h"
#include "interfaces/ModuleViewFabric.h"
#include "interfaces/SaveConfigToEprom.h"
#include "interfaces/SetControlModule.h"
#include "interfaces/SetModuleConfig.h"
#include "interfaces/SetThresholdLevels.h"
#include "interfaces/SettingsSerializer.h"
#include "interfaces/TransactionFabric.h"
#include "interfaces/UpdateDeviceInfo.h"
#include "ui_SettingsView.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QSaveFile>
#include <QtCore/QSettings>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>

namespace {

const QString BackupFolderKey = QStringLiteral("backups/folder");

// A dialog of the page's own, so that the page's window parents it and a test can answer it.
QString askWithFileDialog(QWidget *parent, const QString &caption, const QString &directory,
                          const QString &filter, bool saving, const QString &suffix)
{
    QPointer<QFileDialog> dialog = new QFileDialog(parent, caption, directory, filter);
    dialog->setObjectName(QStringLiteral("backupFileDialog"));
    dialog->setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(saving ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // A name without any suffix gets the format's here, and the dialog asks before replacing
    // that file; a name with another suffix gets it afterwards (askForBackupFile).
    if (saving)
        dialog->setDefaultSuffix(suffix);
    const bool chosen = dialog->exec() == QDialog::Accepted;
    if (!dialog)
        return QString();
    const QStringList files = dialog->selectedFiles();
    delete dialog;
    return chosen && !files.isEmpty() ? files.first() : QString();
}

} // namespace

SettingsView::SettingsView(const DeviceContext &context)
    : device(context.moduleFabric, context.deviceType)
    , moduleViewFabric(context.moduleViewFabric)
    , transactionFabric(context.transactionFabric)
    , nameRepository(context.nameRepository)
    , invoker(context.invoker)
    , serializer(context.serializer)
    , ui(std::make_unique<Ui::SettingsView>())
    , eventLog(new EventLog(&device, this))
    , pollTimer(new QTimer(this))
    , settingsFile(context.settingsFile)
    , fileQuestion([this](QWidget *parent, const QString &caption, const QString &directory,
                          const QString &filter, bool saving) {
        return askWithFileDialog(parent, caption, directory, filter, saving, serializer->suffix());
    })
    , firmwareUpdate(new FirmwareUpdateFlow(this, device, transactionFabric, invoker))
    , unsaved(new UnsavedChanges(this))
    , unsavedLabel(new QLabel)
    , restoreFlow(new RestoreFlow(this, device, serializer))
{
    connect(restoreFlow, &RestoreFlow::restored, this, &SettingsView::storeRestoredConfiguration);
    connect(this, &SettingsView::disconnected, restoreFlow, &RestoreFlow::chassisLost);
    pollTimer->setInterval(LinkTiming::PollIntervalMs);
    pollTimer->setTimerType(Qt::PreciseTimer);
    pollTimer->setSingleShot(true);
    connect(pollTimer, &QTimer::timeout, this, &SettingsView::requestDeviceUpdate);
    // From the click on "(обновить)" until the update's end the page neither polls nor takes
    // input: a poll answered meanwhile would queue the next one behind the update. Polling comes
    // back with the full read after the update, or at once when none was started.
    connect(firmwareUpdate, &FirmwareUpdateFlow::began, this, [this] {
        pollTimer->stop();
        setControlsEnabled(false);
    });
    connect(firmwareUpdate, &FirmwareUpdateFlow::abandoned, this, [this] {
        setControlsEnabled(true);
        pollTimer->start();
    });
    firmwareUpdate->setPortName(context.port);
    firmwareUpdate->setUnsavedEdits(
        [this] { return unsaved->isEmpty() ? QString() : unsaved->describe(); });
    connect(firmwareUpdate, &FirmwareUpdateFlow::storeRequested, this,
            &SettingsView::storeConfiguration);
    connect(this, &SettingsView::storeFinished, firmwareUpdate, &FirmwareUpdateFlow::storeAnswered);
    connect(firmwareUpdate, &FirmwareUpdateFlow::finished, this, [this](bool restarted) {
        // A chassis that restarted runs its stored configuration: what was not stored is gone. One
        // that refused the restart still holds the edits, which stay marked.
        if (restarted)
            logLostChanges(tr("Устройство перезапущено, несохраненные изменения утеряны: %1"));
        requestAllDeviceInfo();
    });

    eventLog->setWarningHandler([](const QString &title, const QString &text) {
        QMessageBox::warning(nullptr, title, text, QMessageBox::Ok);
    });
    eventLog->setNoticeHandler([](const QString &title, const QString &text) {
        QMessageBox::information(nullptr, title, text, QMessageBox::Ok);
    });

    ui->setupUi(this);
    auto *historyButton = new QPushButton(tr("Журнал аварий"), ui->mainPage);
    historyButton->setObjectName(QStringLiteral("alarmHistoryBtn"));
    historyButton->setFont(ui->saveChangesBtn->font());
    // Beside "Сохранить": the row of the backup buttons has no room left at 1280 x 600.
    ui->horizontalLayout_14->insertWidget(2, historyButton);
    connect(historyButton, &QPushButton::clicked, this, &SettingsView::showAlarmHistory);
    alarmHistoryButton = historyButton;
    setControlsEnabled(false);

    // Under "Сохранить", which it concerns, on a line of its own: beside it, in a narrow page,
    // the header and the buttons squeezed it until its start was cut off.
    unsavedLabel->setObjectName(QStringLiteral("unsavedChangesLbl"));
    unsavedLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    unsavedLabel->setWordWrap(true);
    unsavedLabel->hide();
    ui->verticalLayout->insertWidget(ui->verticalLayout->indexOf(ui->line_18) + 1, unsavedLabel);
    setStyleSheet(styleSheet()
                  + QStringLiteral("\n#unsavedChangesLbl { color: #B35900; }"
                                   "\n#saveChangesBtn[unsaved=\"true\"] { font-weight: bold; "
                                   "color: #B35900; }"));
    connect(unsaved, &UnsavedChanges::changed, this, &SettingsView::showUnsavedChanges);
    // The loss goes into the log (once, however many exchanges fail), before what it costs.
    connect(this, &SettingsView::disconnected, eventLog, &EventLog::chassisLost);
    // Written once: the page forgets the edits it has reported.
    connect(this, &SettingsView::disconnected, this, [this] {
        logLostChanges(tr("Связь с устройством потеряна, несохраненные изменения утеряны: %1"));
    });

    // Enter or Space on a row opens its module page, as a click does.
    ui->configTable->installEventFilter(this);
    auto *model = new ConfigViewModel(&device, ui->configTable);
    connect(&device, &Device::moduleReplaced, model, &ConfigViewModel::watchModule);
    ui->configTable->setModel(model);
    new ConfigTableLayout(ui->configTable);
    model->setLevelColumnShown(device.model() == SearchDevice::TarselX);

    // A Tarsel reports no firmware version and cannot be updated.
    const bool tarselX = device.model() == SearchDevice::TarselX;
    ui->deviceSoftwareVersionLabel->setVisible(tarselX);
    ui->softVerWrapper->setVisible(tarselX);

    requestAllDeviceInfo();
}

// Members go in reverse order: the form, the shared services (the last share of the invoker stops
// the chassis' worker and closes its port), then the device with its modules. An open module page
// goes first: it works on one of those modules.
SettingsView::~SettingsView()
{
    delete modulePage;
}

QString SettingsView::type() const
{
    return device.modelName();
}

void SettingsView::requestAllDeviceInfo()
{
    auto *transaction = transactionFabric->createGetAllDeviceInfo();
    connect(transaction, &Interfaces::GetAllDeviceInfo::success, this,
            [this](const Interfaces::GetAllDeviceInfo::Response &r) {
                device.applyFullRead(r, [this](const QString &model, const QString &serial) {
                    return nameRepository->name(model, serial);
                });
                eventLog->start(r.latchedLowSignal, r.latchedNotResponding, r.latchedPllFailure);
                setControlsEnabled(true);
                ui->name->setText(device.name());
                ui->serialNumber->setText(device.serialNumberText());
                ui->softwareVersion->setText(device.firmwareVersionText());
                pollTimer->start();
                // Last: after an update the flow tells its end message now, from a page that
                // shows the read whole (the page may be gone once the message is answered).
                firmwareUpdate->chassisRead();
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
                schedulePoll();
            });
    connect(transaction, &Interfaces::Transaction::failure, this, &SettingsView::disconnected);
    invoker->enqueue(transaction);
}

void SettingsView::schedulePoll()
{
    // A poll answered after the click on "(обновить)" schedules nothing: the full read after
    // the update brings polling back.
    if (!firmwareUpdate->holdsPolling())
        pollTimer->start();
}

void SettingsView::showAlarmHistory()
{
    // Made once the chassis' serial number is known, and kept: it follows the log from then on.
    if (!alarmHistory) {
        alarmHistory = new AlarmHistoryView(eventLog, device.serialNumberText());
        ui->stackedWidget->addWidget(alarmHistory);
        const auto nameChassis = [this] {
            alarmHistory->setChassis(ChassisTitle::text(device.name(), device.serialNumberText()));
        };
        nameChassis();
        connect(&device, &Device::nameChanged, alarmHistory, nameChassis);
        connect(alarmHistory, &AlarmHistoryView::back, this,
                [this] { ui->stackedWidget->setCurrentWidget(ui->mainPage); });
    }
    ui->stackedWidget->setCurrentWidget(alarmHistory);
}

void SettingsView::setControlsEnabled(bool on)
{
    for (QWidget *widget :
         {static_cast<QWidget *>(ui->configTable), static_cast<QWidget *>(ui->name),
          static_cast<QWidget *>(ui->createBackupBtn), static_cast<QWidget *>(ui->restoreBackupBtn),
          static_cast<QWidget *>(ui->saveChangesBtn), static_cast<QWidget *>(ui->updateFirmwareBtn),
          static_cast<QWidget *>(ui->serialNumber), static_cast<QWidget *>(ui->softwareVersion),
          alarmHistoryButton})
        widget->setEnabled(on);
}

void SettingsView::changeControlModule(int slot)
{
    auto *transaction = transactionFabric->createSetControlModule(quint8(slot));
    device.setControlModule(slot);
    unsaved->controlModuleEdited();
    // A Tarsel takes no control module from the program: only the model changes.
    if (!transaction)
        return;
    connect(transaction, &Interfaces::Transaction::failure, this, &SettingsView::disconnected);
    invoker->enqueue(transaction);
}

void SettingsView::on_saveChangesBtn_clicked()
{
    storeConfiguration();
}

void SettingsView::storeConfiguration()
{
    ui->saveChangesBtn->setEnabled(false);
    auto *transaction = transactionFabric->createSaveConfigToEprom(device.config());
    const int mark = unsaved->mark();
    // A firmware update keeps the page's controls disabled until its end: a store it asked for
    // (or one queued before its click) does not enable "Сохранить" behind its back.
    const auto answered = [this] { ui->saveChangesBtn->setEnabled(!firmwareUpdate->isBusy()); };
    connect(transaction, &Interfaces::SaveConfigToEprom::success, this, [this, answered, mark] {
        answered();
        unsaved->stored(mark);
        Q_EMIT storeFinished(true);
    });
    connect(transaction, &Interfaces::SaveConfigToEprom::wrongParametersDetected, this,
            [this, answered] {
                showRejectedParameters();
                answered();
                Q_EMIT storeFinished(false);
            });
    connect(transaction, &Interfaces::SaveConfigToEprom::deviceCorruptionDetected, this,
            [this, answered] {
                QMessageBox::critical(this, ChassisAnswerTexts::title(),
                                      ChassisAnswerTexts::memoryCorrupted() + QStringLiteral("\n\n")
                                          + ChassisAnswerTexts::seeTheManual());
                answered();
                Q_EMIT storeFinished(false);
            });
    // The chassis answered, but with a status that is neither stored nor refused.
    connect(transaction, &Interfaces::SaveConfigToEprom::unexpectedStatus, this,
            [this, answered](int status) {
                QMessageBox::warning(this, ChassisAnswerTexts::title(),
                                     ChassisAnswerTexts::unexpectedStoreStatus(status));
                answered();
                Q_EMIT storeFinished(false);
            });
    connect(transaction, &Interfaces::Transaction::failure, this, &SettingsView::disconnected);
    invoker->enqueue(transaction);
}

void SettingsView::showRejectedParameters()
{
    QMessageBox::critical(this, ChassisAnswerTexts::title(),
                          ChassisAnswerTexts::parametersRejected() + QStringLiteral("\n\n")
                              + ChassisAnswerTexts::seeTheManual());
}

bool SettingsView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->configTable && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            const QModelIndex index = ui->configTable->currentIndex();
            if (index.isValid() && !device.module(index.row())->isStub())
                openModulePage(index.row());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SettingsView::on_configTable_clicked(const QModelIndex &index)
{
    ui->configTable->clearSelection();
    if (!index.isValid() || device.module(index.row())->isStub())
        return;
    openModulePage(index.row());
}

void SettingsView::openModulePage(int slot)
{
    Module *module = device.module(slot);
    modulePage = moduleViewFabric->create(module, nullptr);
    if (!modulePage)
        return;
    modulePage->setChassis(ChassisTitle::text(device.name(), device.serialNumberText()));
    connect(modulePage, &ModuleView::back, this, &SettingsView::closeModulePage);
    // Should a new configuration put another module into the slot, its page has nothing left
    // to show. The old module is gone by then: its address is only compared.
    connect(&device, &Device::moduleReplaced, modulePage,
            [this, slot, module](Module *replacement) {
                if (replacement->slot() == slot && replacement != module)
                    closeModulePage();
            });
    connect(modulePage, &ModuleView::settingsChanged, unsaved,
            [this, slot, module] { unsaved->slotEdited(slot, module->name()); });
    // A Tarsel takes module settings only with the whole configuration ("Сохранить").
    if (device.model() == SearchDevice::TarselX) {
        connect(modulePage, &ModuleView::settingsChanged, this,
                [this, slot] { sendModuleConfig(slot); });
        connect(modulePage, &ModuleView::thresholdLevelChanged, this,
                &SettingsView::sendThresholdLevels);
    }
    ui->stackedWidget->addWidget(modulePage);
    ui->stackedWidget->setCurrentWidget(modulePage);
    // The keyboard follows: Escape on the page goes back.
    modulePage->setFocus();
}

void SettingsView::closeModulePage()
{
    if (!modulePage)
        return;
    // Where the keyboard was: on the module's row of the table.
    const bool keyboard = modulePage->isAncestorOf(QApplication::focusWidget())
        || modulePage == QApplication::focusWidget();
    ui->stackedWidget->setCurrentWidget(ui->mainPage);
    modulePage->deleteLater();
    modulePage = nullptr;
    if (keyboard)
        ui->configTable->setFocus();
}

void SettingsView::sendModuleConfig(int slot)
{
    // The slot's record as it is now: a later edit makes an exchange of its own.
    auto *transaction
        = transactionFabric->createSetModuleConfig(quint8(slot), device.config().slots[slot]);
    connect(transaction, &Interfaces::SetModuleConfig::wrongParametersDetected, this,
            &SettingsView::showRejectedParameters);
    connect(transaction, &Interfaces::SetModuleConfig::unexpectedStatus, this, [this](int status) {
        QMessageBox::warning(this, ChassisAnswerTexts::title(),
                             ChassisAnswerTexts::unexpectedModuleSettingStatus(status));
    });
    connect(transaction, &Interfaces::Transaction::failure, this, &SettingsView::disconnected);
    invoker->enqueue(transaction);
}

void SettingsView::sendThresholdLevels()
{
    auto *transaction = transactionFabric->createSetThresholdLevels(device.thresholdLevels());
    connect(transaction, &Interfaces::Transaction::failure, this, &SettingsView::disconnected);
    invoker->enqueue(transaction);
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
    // Both dialogs start in the folder of the last backup file, else in the working folder.
    QSettings settings(settingsFile, QSettings::IniFormat);
    const QString last = settings.value(BackupFolderKey).toString();
    const QString start = !last.isEmpty() && QDir(last).exists() ? last : QDir::currentPath();
    QString path = fileQuestion(this, caption, start, serializer->filter(), saving);
    if (path.isEmpty())
        return path;
    if (saving) {
        // The file dialog asked about replacing the name as chosen; the file written is the one
        // with the suffix, which may be another existing file.
        const QString suffixed = BackupTarget::withSuffix(path, serializer->suffix());
        if (suffixed != path && QFileInfo::exists(suffixed)
            && QMessageBox::question(
                   this, caption,
                   tr("Файл «%1» уже существует.\nЗаменить его?")
                       .arg(QDir::toNativeSeparators(QFileInfo(suffixed).absoluteFilePath())),
                   QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
                != QMessageBox::Yes)
            return QString();
        path = suffixed;
    }
    settings.setValue(BackupFolderKey, QFileInfo(path).absolutePath());
    return path;
}

void SettingsView::on_createBackupBtn_clicked()
{
    const QString path = askForBackupFile(tr("Выберите место для сохранения настроек"), true);
    if (path.isEmpty())
        return;
    const QString title = tr("Ошибка создания резервной копии настроек");
    const QString refusal = BackupTarget::refusal(path);
    if (!refusal.isEmpty()) {
        QMessageBox::warning(this, title, refusal);
        return;
    }
    // The old file stays intact until the new one is complete; a backup that did not reach the
    // disk whole (full disk, lost network drive) is never reported as saved.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        QMessageBox::warning(this, title, BackupTexts::cannotWrite(file.errorString()));
        return;
    }
    // QSaveFile keeps a small file in its buffer until commit, and commit does not see a failure
    // of that last write: flush first. A short write carries no reason; the second attempt gets
    // the system's (disk full, file too large).
    if (!serializer->write(file, device) || !(file.flush() || file.flush()) || !file.commit()) {
        QMessageBox::warning(this, title, file.errorString());
        return;
    }
    QMessageBox::information(this, QString(),
                             BackupTexts::written(QFileInfo(path).absoluteFilePath()));
}

void SettingsView::on_restoreBackupBtn_clicked()
{
    const QString path = askForBackupFile(tr("Выберите файл настроек для восстановления"), false);
    if (path.isEmpty())
        return;
    restoreFlow->restoreFrom(path);
}

void SettingsView::storeRestoredConfiguration(const QVector<SettingChange> &changes)
{
    // The file's values are in the model but not yet stored: marked like the operator's own edits
    // until the store has succeeded, so a refused store leaves them marked (and asked about on
    // closing). Thresholds are not marked: a Tarsel-X keeps them at once.
    const bool tarselX = device.model() == SearchDevice::TarselX;
    for (const SettingChange &change : changes) {
        if (change.isControlModule())
            unsaved->controlModuleEdited();
        else if (!(tarselX && change.parameter == QLatin1String("thresholdLevel")))
            unsaved->slotEdited(change.slot, change.moduleName);
    }
    // The store carries no thresholds: a Tarsel-X takes the restored ones through their own
    // exchange, before the store (a Tarsel's backup holds none).
    if (device.model() == SearchDevice::TarselX)
        sendThresholdLevels();
    storeConfiguration();
}

void SettingsView::on_updateFirmwareBtn_clicked()
{
    firmwareUpdate->chooseAndStart();
}

bool SettingsView::hasUnsavedChanges() const
{
    return !unsaved->isEmpty();
}

QString SettingsView::unsavedChanges() const
{
    return unsaved->describe();
}

void SettingsView::dropUnsavedChanges()
{
    logLostChanges(tr("Программа закрыта без сохранения изменений: %1"));
}

void SettingsView::logLostChanges(const QString &what)
{
    if (unsaved->isEmpty())
        return;
    eventLog->note(what.arg(unsaved->describe()));
    unsaved->clear();
}

void SettingsView::showUnsavedChanges(bool on)
{
    // The line stays short beside the button; its tooltip says it whole.
    const bool tarselX = device.model() == SearchDevice::TarselX;
    const QString line = tarselX ? tr("Не сохранено: %1") : tr("Не передано: %1");
    const QString whole = tarselX ? tr("Не сохранено в памяти устройства: %1")
                                  : tr("Не передано на устройство: %1");
    unsavedLabel->setText(on ? line.arg(unsaved->summary()) : QString());
    unsavedLabel->setToolTip(on ? whole.arg(unsaved->describe()) : QString());
    unsavedLabel->setVisible(on);
    QPushButton *button = ui->saveChangesBtn;
    button->setText(on ? tr("Сохранить") + QStringLiteral(" *") : tr("Сохранить"));
    button->setProperty("unsaved", on);
    button->style()->unpolish(button);
    button->style()->polish(button);
    Q_EMIT unsavedChangesChanged(on);
}

bool SettingsView::isUpdatingFirmware() const
{
    return firmwareUpdate->isBusy();
}

void SettingsView::mousePressEvent(QMouseEvent *event)
{
    // A click on the page background commits a name being edited.
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    QWidget::mousePressEvent(event);
}
