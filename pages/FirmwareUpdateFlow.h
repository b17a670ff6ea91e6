#pragma once

#include "interfaces/UpdateFirmware.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtWidgets/QMessageBox>
#include <functional>
#include <memory>

class Device;
class FirmwareFile;
class UpdateProgressDialog;
class TransactionInvoker;

namespace Interfaces {
class TransactionFabric;
}

// The firmware update offered by a Tarsel-X's settings page: the operator picks a ".bsk" file,
// the file is checked against the chassis and its version, the update runs behind a modal progress
// dialog, and every attempt ends with finished(), after which the page reads the chassis again, and
// a message: a success is told once that read shows the chassis running the file's version.
//
// Dialogs are created on the heap with the page as parent and run through exec() under a guard:
// when the page goes away while one is open (its chassis was unplugged), the flow ends quietly.
class FirmwareUpdateFlow : public QObject
{
    Q_OBJECT
public:
    // Returns the chosen path, or an empty string.
    using FileChooser = std::function<QString(QWidget *parent)>;

    FirmwareUpdateFlow(QWidget *page, const Device &device,
                       std::shared_ptr<Interfaces::TransactionFabric> transactionFabric,
                       std::shared_ptr<TransactionInvoker> invoker);

    // Tests answer the file dialog with a path.
    void setFileChooser(FileChooser chooser);

    // The "(обновить)" link: file dialog, checks and questions, then the update. While an update
    // of this chassis is being chosen, queued or run, a further click does nothing.
    void chooseAndStart();
    // From the click until the update's end message has been answered.
    bool isBusy() const { return busy; }

Q_SIGNALS:
    // The update is queued: the page stops polling until its next full read.
    void updateQueued();
    // The update ended, successfully or not: the page reads the chassis again. `restarted` when the
    // chassis went at least as far as its boot loader, which leaves its stored configuration running.
    void finished(bool restarted);

private:
    using Status = Interfaces::UpdateFirmware::Status;

    void chooseAndQueue();
    void startFirmwareUpdate(const FirmwareFile &file);
    void showProgress(int value);
    void finish();
    // A successful update's end message, once the full read after it has shown what runs.
    void tellSuccess();
    QMessageBox::StandardButton showBox(QMessageBox::Icon icon, const QString &title,
                                        const QString &text, QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton);
    bool confirm(const QString &text);
    static QString pageText(const char *text);

    QWidget *page;
    const Device &device;
    std::shared_ptr<Interfaces::TransactionFabric> transactionFabric;
    std::shared_ptr<TransactionInvoker> invoker;
    FileChooser chooseFile;

    QPointer<UpdateProgressDialog> dialog;
    // A modal progress dialog processes events inside setValue(); the end of the update waits
    // until no setValue() is on the stack, so the dialog is never deleted under itself.
    int progressDepth = 0;
    bool busy = false;
    bool ended = false;
    bool succeeded = false;
    bool pastRestart = false;
    int failedWhile = -1;
    quint16 fileVersion = 0;
    QMetaObject::Connection versionRead;
};
