#include "FirmwareUpdateFlow.h"

#include "Device.h"
#include "DeviceInfo.h"
#include "FirmwareFile.h"
#include "FirmwareOutcome.h"
#include "FirmwareUpdateTexts.h"
#include "TransactionInvoker.h"
#include "UpdateProgressDialog.h"
#include "interfaces/TransactionFabric.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QTimer>
#include <QtWidgets/QFileDialog>

namespace {

// Every Tarsel-X takes the same firmware files: model 5, revision 1, variant 0.
constexpr HardwareId TarselXHardware {5, 1, 0};

QString chooseWithDialog(QWidget *parent)
{
    QPointer<QFileDialog> dialog = new QFileDialog(
        parent, QCoreApplication::translate("SettingsView", "Выберите файл прошивки"),
        QDir::currentPath(), QStringLiteral("BSK (*.bsk)"));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    const int result = dialog->exec();
    if (!dialog)
        return {};
    const QString path = result == QDialog::Accepted ? dialog->selectedFiles().value(0) : QString();
    delete dialog;
    return path;
}

} // namespace

FirmwareUpdateFlow::FirmwareUpdateFlow(
    QWidget *page, const Device &device,
    std::shared_ptr<Interfaces::TransactionFabric> transactionFabric,
    std::shared_ptr<TransactionInvoker> invoker)
    : QObject(page)
    , page(page)
    , device(device)
    , transactionFabric(std::move(transactionFabric))
    , invoker(std::move(invoker))
    , chooseFile(&chooseWithDialog)
{
    setObjectName(QStringLiteral("firmwareUpdateFlow"));
}

void FirmwareUpdateFlow::setFileChooser(FileChooser chooser)
{
    chooseFile = std::move(chooser);
}

QString FirmwareUpdateFlow::pageText(const char *text)
{
    return QCoreApplication::translate("SettingsView", text);
}

void FirmwareUpdateFlow::chooseAndStart()
{
    // A slow poll can hold the link for seconds between the click and the update's start; the
    // chassis must not be flashed twice.
    if (busy)
        return;
    busy = true;
    const QPointer<FirmwareUpdateFlow> alive(this);
    chooseAndQueue();
    // Stays busy only with an update on its way; finish() ends it.
    if (alive && !dialog)
        busy = false;
}

void FirmwareUpdateFlow::chooseAndQueue()
{
    const QPointer<FirmwareUpdateFlow> alive(this);
    const QString path = chooseFile(page);
    if (!alive || path.isEmpty())
        return;
    const FirmwareFile file(path);
    if (file.hasError()) {
        showBox(QMessageBox::Warning, pageText("Ошибка"),
                FirmwareUpdateTexts::cannotOpenFile(file.errorString()), QMessageBox::Ok,
                QMessageBox::Ok);
        return;
    }
    if (!file.isCompatibleWith(TarselXHardware)) {
        showBox(QMessageBox::Warning, pageText("Ошибка"), FirmwareUpdateTexts::notForThisDevice(),
                QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    // Four 4-bit parts, most significant first: the 16-bit values order the versions.
    const quint16 installed = device.firmwareVersion();
    if (file.version() < installed
        && !confirm(pageText("Вы пытаетесь понизить версию прошивки устройства.\n\nПродолжить?")))
        return;
    if (file.version() == installed
        && !confirm(pageText("Выбранная прошивка уже установлена на устройство.\n\nПродолжить?")))
        return;
    startFirmwareUpdate(file);
}

bool FirmwareUpdateFlow::confirm(const QString &text)
{
    return showBox(QMessageBox::Question, QString(), text, QMessageBox::Yes | QMessageBox::No,
                   QMessageBox::No)
        == QMessageBox::Yes;
}

void FirmwareUpdateFlow::startFirmwareUpdate(const FirmwareFile &file)
{
    auto *update = transactionFabric->createUpdateFirmware(file);
    if (!update)
        return;
    fileVersion = file.version();
    dialog = new UpdateProgressDialog(page);
    dialog->setMinimum(0);
    dialog->setCancelButton(nullptr);
    dialog->setModal(true);
    dialog->setAutoReset(false);
    dialog->setAutoClose(false);
    dialog->setWindowTitle(pageText("Прошивка"));
    progressDepth = 0;
    ended = false;
    succeeded = false;
    pastRestart = false;
    failedWhile = -1;

    connect(update, &Interfaces::UpdateFirmware::started, this, [this] {
        if (dialog)
            dialog->show();
    });
    connect(update, &Interfaces::UpdateFirmware::statusChanged, this, [this](Status status) {
        if (status != Interfaces::UpdateFirmware::Reboot)
            pastRestart = true;
        if (!dialog)
            return;
        dialog->setLabelText(FirmwareUpdateTexts::stageName(status));
    });
    connect(update, &Interfaces::UpdateFirmware::progressMaxChanged, this, [this](int max) {
        if (dialog)
            dialog->setMaximum(max);
    });
    connect(update, &Interfaces::UpdateFirmware::progressChanged, this,
            &FirmwareUpdateFlow::showProgress);
    connect(update, &Interfaces::UpdateFirmware::error, this,
            [this](Status whileDoing) { failedWhile = whileDoing; });
    connect(update, &Interfaces::UpdateFirmware::success, this, [this] {
        succeeded = true;
        ended = true;
        if (progressDepth == 0)
            finish();
    });
    connect(update, &Interfaces::Transaction::failure, this, [this] {
        ended = true;
        if (progressDepth == 0)
            finish();
    });
    Q_EMIT updateQueued();
    invoker->enqueue(update);
}

void FirmwareUpdateFlow::showProgress(int value)
{
    if (!dialog)
        return;
    const QPointer<FirmwareUpdateFlow> alive(this);
    ++progressDepth;
    dialog->setValue(value);
    if (!alive)
        return;
    --progressDepth;
    if (progressDepth == 0 && ended)
        finish();
}

void FirmwareUpdateFlow::finish()
{
    ended = false;
    delete dialog;
    if (succeeded) {
        // Whether the chassis runs the file's firmware shows in the full read the page makes now;
        // the end message waits for it (and is told after the page has applied the whole read).
        versionRead = connect(&device, &Device::infoChanged, this, [this] {
            disconnect(versionRead);
            QTimer::singleShot(0, this, &FirmwareUpdateFlow::tellSuccess);
        });
        Q_EMIT finished(true);
        return;
    }
    const QPointer<FirmwareUpdateFlow> alive(this);
    if (failedWhile >= 0) {
        const QString text = FirmwareUpdateTexts::failure(failedWhile);
        if (!text.isEmpty())
            showBox(QMessageBox::Warning, pageText("Ошибка обновления программного обеспечения"),
                    text, QMessageBox::Ok, QMessageBox::Ok);
    }
    if (!alive)
        return;
    busy = false;
    Q_EMIT finished(pastRestart);
}

void FirmwareUpdateFlow::tellSuccess()
{
    const FirmwareOutcome outcome(fileVersion, device.firmwareVersion());
    const QPointer<FirmwareUpdateFlow> alive(this);
    if (outcome.runsFileVersion())
        showBox(QMessageBox::Information, pageText("Обновление программного обеспечения"),
                FirmwareUpdateTexts::succeeded(), QMessageBox::Ok, QMessageBox::Ok);
    else
        showBox(QMessageBox::Warning, pageText("Ошибка обновления программного обеспечения"),
                outcome.otherVersionText(), QMessageBox::Ok, QMessageBox::Ok);
    if (alive)
        busy = false;
}

QMessageBox::StandardButton FirmwareUpdateFlow::showBox(QMessageBox::Icon icon,
                                                        const QString &title, const QString &text,
                                                        QMessageBox::StandardButtons buttons,
                                                        QMessageBox::StandardButton defaultButton)
{
    QPointer<QMessageBox> box = new QMessageBox(icon, title, text, buttons, page);
    box->setDefaultButton(defaultButton);
    const int answer = box->exec();
    // The page, and with it the box and this flow, may be gone: its chassis went away.
    if (!box)
        return QMessageBox::NoButton;
    delete box;
    return QMessageBox::StandardButton(answer);
}
