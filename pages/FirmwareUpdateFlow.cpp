/*
 * Leads the operator through a firmware update, from choosing a file to the message about its
 * result. The checks and questions come first; then the configuration is stored if the operator
 * wants it, the update transaction is queued, and its signals drive a progress dialog until
 * success or failure is reported. The state in `current` ties these steps together: each entry
 * point acts only in the states it expects, which keeps out second clicks and late signals.
 * Message boxes and progress drawing run nested event loops in which the page, and this flow as
 * its child, can be destroyed, so members are used afterwards only once a QPointer has shown that
 * the flow still exists.
 */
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
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QPushButton>

namespace {

// Every Tarsel-X takes the same firmware files: model 5, revision 1, variant 0.
constexpr HardwareId TarselXHardware {5, 1, 0};

// The default file chooser. Returns an empty path both on cancel and when the parent was destroyed
// while the dialog was open; in that case the dialog went with it and must not be deleted again.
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

FirmwareUpdateFlow::~FirmwareUpdateFlow() = default;

void FirmwareUpdateFlow::setFileChooser(FileChooser chooser)
{
    chooseFile = std::move(chooser);
}

void FirmwareUpdateFlow::setUnsavedEdits(UnsavedEdits edits)
{
    unsavedEdits = std::move(edits);
}

// Looks the text up in the "SettingsView" translation context. Callers wrap their literals in
// QT_TRANSLATE_NOOP because the translation tools cannot collect a text from the variable passed
// here.
QString FirmwareUpdateFlow::pageText(const char *text)
{
    return QCoreApplication::translate("SettingsView", text);
}

void FirmwareUpdateFlow::chooseAndStart()
{
    // A slow poll can hold the link for seconds between the click and the update's start; the
    // chassis must not be flashed twice.
    if (current != State::Idle)
        return;
    // Set before the first dialog opens, since a dialog's event loop could deliver another click.
    current = State::Choosing;
    Q_EMIT began();
    const QPointer<FirmwareUpdateFlow> alive(this);
    const bool goesOn = chooseAndQueue();
    // When the flow goes on, `current` has already been moved by the later steps and must not be
    // reset here.
    if (!alive || goesOn)
        return;
    current = State::Idle;
    file.reset();
    Q_EMIT abandoned();
}

// Returns true once the store was requested or the update queued, and false when the operator
// declined, a check failed or the flow was destroyed. The caller does the clean-up for false, so
// the early returns below leave the state and the file as they are.
bool FirmwareUpdateFlow::chooseAndQueue()
{
    const QPointer<FirmwareUpdateFlow> alive(this);
    // Nothing is sent, and no file asked for, where the boot loader's speed cannot be reached.
    const QString refusal = FirmwareUpdateTexts::refusalForPort(portName);
    if (!refusal.isEmpty()) {
        showBox(QMessageBox::Warning,
                pageText(QT_TRANSLATE_NOOP("SettingsView",
                                           "Ошибка обновления программного обеспечения")),
                refusal, QMessageBox::Ok, QMessageBox::Ok);
        return false;
    }
    const QString path = chooseFile(page);
    if (!alive || path.isEmpty())
        return false;
    file = std::make_unique<FirmwareFile>(path);
    // Kept apart from `file`, which is released when the update is queued, because the recovery
    // command shown after a broken transfer names this path.
    flashedPath = path;
    if (file->hasError()) {
        showBox(QMessageBox::Warning, pageText(QT_TRANSLATE_NOOP("SettingsView", "Ошибка")),
                FirmwareUpdateTexts::cannotOpenFile(file->errorString()), QMessageBox::Ok,
                QMessageBox::Ok);
        return false;
    }
    if (!file->isCompatibleWith(TarselXHardware)) {
        showBox(QMessageBox::Warning, pageText(QT_TRANSLATE_NOOP("SettingsView", "Ошибка")),
                FirmwareUpdateTexts::notForThisDevice(), QMessageBox::Ok, QMessageBox::Ok);
        return false;
    }
    // Four 4-bit parts, most significant first: the 16-bit values order the versions.
    const quint16 installed = device.firmwareVersion();
    const quint16 version = file->version();
    if (version < installed
        && !confirm(pageText(QT_TRANSLATE_NOOP(
            "SettingsView", "Вы пытаетесь понизить версию прошивки устройства.\n\nПродолжить?"))))
        return false;
    if (!alive)
        return false;
    if (version == installed
        && !confirm(pageText(QT_TRANSLATE_NOOP(
            "SettingsView", "Выбранная прошивка уже установлена на устройство.\n\nПродолжить?"))))
        return false;
    if (!alive)
        return false;
    bool storeFirst = false;
    if (!askAboutUnsavedEdits(&storeFirst))
        return false;
    if (storeFirst) {
        // The state changes before the signal because the page may call storeAnswered() from
        // within it, and that call is ignored in any other state. Nothing is read from the flow
        // afterwards: the answer may already have moved it on, or ended it with its own
        // abandoned(), so true keeps the caller from emitting that twice.
        current = State::Storing;
        Q_EMIT storeRequested();
        return true;
    }
    queueUpdate();
    // queueUpdate() goes back to Idle when the fabric creates no transaction; the caller then
    // treats the update as abandoned.
    return current != State::Idle;
}

// Only an explicit Yes counts. No is the default button, and a box destroyed with its page gives
// NoButton, which also ends the flow.
bool FirmwareUpdateFlow::confirm(const QString &text)
{
    return showBox(QMessageBox::Question, QString(), text, QMessageBox::Yes | QMessageBox::No,
                   QMessageBox::No)
        == QMessageBox::Yes;
}

// Returns whether the update may go on. `storeFirst` is written only after an answer; without
// edits, or without a callback to ask, it keeps the caller's value, which therefore has to start
// as false.
bool FirmwareUpdateFlow::askAboutUnsavedEdits(bool *storeFirst)
{
    const QString edits = unsavedEdits ? unsavedEdits() : QString();
    if (edits.isEmpty())
        return true;
    // The chassis restarts during the update and comes back with its stored configuration.
    QPointer<QMessageBox> box = new QMessageBox(
        QMessageBox::Warning,
        pageText(QT_TRANSLATE_NOOP("SettingsView", "Несохраненные изменения")),
        QCoreApplication::translate("SettingsView",
                                    "Изменения конфигурации не сохранены в памяти устройства: "
                                    "%1\n\nПри обновлении прошивки устройство перезапускается, и "
                                    "несохраненные изменения теряются. Сохранить их перед "
                                    "обновлением?")
            .arg(edits),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, page);
    box->button(QMessageBox::Save)
        ->setText(pageText(QT_TRANSLATE_NOOP("SettingsView", "Сохранить и обновить")));
    box->button(QMessageBox::Discard)
        ->setText(pageText(QT_TRANSLATE_NOOP("SettingsView", "Обновить без сохранения")));
    box->button(QMessageBox::Cancel)
        ->setText(pageText(QT_TRANSLATE_NOOP("SettingsView", "Отмена")));
    box->setDefaultButton(QMessageBox::Save);
    box->setEscapeButton(QMessageBox::Cancel);
    const int answer = box->exec();
    if (!box)
        return false;
    delete box;
    *storeFirst = answer == QMessageBox::Save;
    return answer == QMessageBox::Save || answer == QMessageBox::Discard;
}

// A successful store continues with the queue. A failed store and a transaction that could not be
// created both fall through to the same clean-up.
void FirmwareUpdateFlow::storeAnswered(bool stored)
{
    if (current != State::Storing)
        return;
    if (stored) {
        queueUpdate();
        if (current != State::Idle)
            return;
    }
    // The page has told the operator why the store failed; the firmware stays as it is.
    current = State::Idle;
    file.reset();
    Q_EMIT abandoned();
}

// Needs `file` to be loaded. On success it leaves the state Queued with the dialog built but not
// shown; without a transaction it only returns to Idle, and the callers clean up.
void FirmwareUpdateFlow::queueUpdate()
{
    auto *update = transactionFabric->createUpdateFirmware(*file);
    if (!update) {
        current = State::Idle;
        return;
    }
    // Read before the file is released; chassisRead() compares it with what the chassis reports
    // later.
    flashedVersion = file->version();
    file.reset();
    dialog = new UpdateProgressDialog(page);
    dialog->setMinimum(0);
    // Without a cancel button, and with automatic reset and closing off, reaching the maximum does
    // not close the dialog: it stays until report() deletes it.
    dialog->setCancelButton(nullptr);
    dialog->setModal(true);
    dialog->setAutoReset(false);
    dialog->setAutoClose(false);
    dialog->setWindowTitle(pageText(QT_TRANSLATE_NOOP("SettingsView", "Прошивка")));
    current = State::Queued;
    // The flow can be used again, so the results of an earlier run are cleared. A `failedWhile` of
    // -1 means no stage has reported an error.
    succeeded = false;
    pastRestart = false;
    failedWhile = -1;

    // The dialog appears only when the transaction really starts, not while it waits in the queue.
    connect(update, &Interfaces::UpdateFirmware::started, this, [this] {
        if (current != State::Queued)
            return;
        current = State::Running;
        dialog->show();
    });
    // Any stage other than Reboot marks the restart as passed. report() hands this mark on with
    // finished(), so an update that fails with only Reboot reported finishes with false.
    connect(update, &Interfaces::UpdateFirmware::statusChanged, this, [this](Status status) {
        if (status != Interfaces::UpdateFirmware::Reboot)
            pastRestart = true;
        if (dialog)
            dialog->setLabelText(FirmwareUpdateTexts::stageName(status));
    });
    connect(update, &Interfaces::UpdateFirmware::progressMaxChanged, this, [this](int max) {
        if (dialog)
            dialog->setMaximum(max);
    });
    connect(update, &Interfaces::UpdateFirmware::progressChanged, this,
            &FirmwareUpdateFlow::showProgress);
    // Only notes the stage; the failure signal ends the flow. The error has to come first, or
    // report() finds no stage and shows no message.
    connect(update, &Interfaces::UpdateFirmware::error, this,
            [this](Status whileDoing) { failedWhile = whileDoing; });
    connect(update, &Interfaces::UpdateFirmware::success, this, [this] {
        // Set before ended(), which may run report() at once and read it there.
        succeeded = true;
        ended();
    });
    connect(update, &Interfaces::Transaction::failure, this, &FirmwareUpdateFlow::ended);
    // Queued last, so that no signal of the transaction can come before its handler is connected.
    invoker->enqueue(update);
}

// Setting the value of a modal progress dialog processes events, so other signals can arrive
// inside setValue(). Say 40 is being drawn and 41 arrives: the inner call finds Drawing, draws and
// returns. If the transaction then ends, ended() only marks Ending, and the outer call, which
// began in Running, makes the report. Reporting right away would delete the dialog inside its own
// setValue().
void FirmwareUpdateFlow::showProgress(int value)
{
    // A value that comes while an earlier one is being drawn is drawn inside it; only the
    // outermost draw moves the flow on.
    const State before = current;
    if (!dialog || (before != State::Running && before != State::Drawing))
        return;
    const QPointer<FirmwareUpdateFlow> alive(this);
    current = State::Drawing;
    dialog->setValue(value);
    if (!alive || before == State::Drawing)
        return;
    if (current == State::Ending)
        report();
    else
        current = State::Running;
}

// A transaction can fail before it starts, hence Queued. In the remaining states the end is either
// already noted or being reported, so a further signal changes nothing.
void FirmwareUpdateFlow::ended()
{
    switch (current) {
    case State::Queued:
    case State::Running:
        report();
        break;
    case State::Drawing:
        current = State::Ending;
        break;
    default:
        break;
    }
}

void FirmwareUpdateFlow::report()
{
    // Keeps a new update from starting, and a repeated end signal from reporting again, while the
    // box below is open.
    current = State::Reporting;
    delete dialog;
    if (succeeded) {
        // Whether the chassis runs the file's firmware shows in the full read the page makes now;
        // the end message waits until the page has applied it (chassisRead()).
        current = State::Verifying;
        // The state is already Verifying here, so the page may call chassisRead() from within this
        // signal. No member is used after it.
        Q_EMIT finished(true);
        return;
    }
    const QPointer<FirmwareUpdateFlow> alive(this);
    if (failedWhile >= 0) {
        QString text = FirmwareUpdateTexts::failure(failedWhile);
        // A transfer cut off (a cable pulled, the boot loader's refusal) leaves the chassis in its
        // boot loader, where no search finds it: say so, and what finishes the transfer.
        if (failedWhile == Interfaces::UpdateFirmware::Flash)
            text = interruptedTransferText();
        if (!text.isEmpty())
            showBox(QMessageBox::Warning,
                    pageText(QT_TRANSLATE_NOOP("SettingsView",
                                               "Ошибка обновления программного обеспечения")),
                    text, QMessageBox::Ok, QMessageBox::Ok);
    }
    if (!alive)
        return;
    // Idle comes before the signal, so a listener can start another update from it; the emit is
    // the last use of the flow.
    current = State::Idle;
    Q_EMIT finished(pastRestart);
}

// Builds the recovery command so that it can be pasted into a shell: a path with a space, such as
// "my files/fw.bsk", is quoted, and one without is left bare. When the port is unknown, a
// placeholder word stands in its place.
QString FirmwareUpdateFlow::interruptedTransferText() const
{
    const auto quoted = [](const QString &text) {
        return text.contains(QLatin1Char(' ')) ? QLatin1Char('"') + text + QLatin1Char('"') : text;
    };
    const QString port = portName.isEmpty() ? QCoreApplication::translate("SettingsView", "ПОРТ")
                                            : quoted(QDir::toNativeSeparators(portName));
    // Both values go in with one arg() call, so a percent sign followed by digits in a path is not
    // taken for a place marker.
    return QCoreApplication::translate(
               "SettingsView",
               "Произошла ошибка во время передачи прошивки на устройство.\n\nУстройство, "
               "возможно, ожидает в загрузчике остаток прошивки и не отвечает программе. "
               "Проверьте кабель и завершите передачу той же прошивкой:\n\n"
               "tarselctl update-firmware --recover %1 %2\n\n"
               "После этого устройство запускается, и программа находит его снова.")
        .arg(port, quoted(QDir::toNativeSeparators(flashedPath)));
}

// To be called after the page has applied the full read, because the version is taken from
// `device`. Reads at other times are ignored. Until this call the flow stays in Verifying and
// chooseAndStart() returns at once.
void FirmwareUpdateFlow::chassisRead()
{
    if (current != State::Verifying)
        return;
    // Leaves Verifying before the box opens, so another read during it does not open a second one.
    current = State::Reporting;
    const FirmwareOutcome outcome(flashedVersion, device.firmwareVersion());
    const QPointer<FirmwareUpdateFlow> alive(this);
    if (outcome.runsFileVersion())
        showBox(QMessageBox::Information,
                pageText(QT_TRANSLATE_NOOP("SettingsView", "Обновление программного обеспечения")),
                FirmwareUpdateTexts::succeeded(), QMessageBox::Ok, QMessageBox::Ok);
    else
        showBox(QMessageBox::Warning,
                pageText(QT_TRANSLATE_NOOP("SettingsView",
                                           "Ошибка обновления программного обеспечения")),
                outcome.otherVersionText(), QMessageBox::Ok, QMessageBox::Ok);
    if (alive)
        current = State::Idle;
}

// Returns NoButton when the box was destroyed while open. The flow may be gone as well then, so
// nothing after exec() touches a member, and callers have to check before they do.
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
