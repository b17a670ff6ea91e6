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
// the file is checked against the chassis and its version, unsaved edits are asked about, the
// update runs behind a modal progress dialog, and every attempt ends with finished(), after which
// the page reads the chassis again, and a message: a success is told once that read shows the
// chassis running the file's version.
//
// The flow's states, one at a time (the page neither polls nor takes input in any but Idle):
//
//   state      entered                                     left
//   ---------  ------------------------------------------  ------------------------------------
//   Idle       at construction; the end message answered   click -> Choosing (began())
//   Choosing   the click: file dialog, checks, questions   no file, refused file, No, Отмена
//                                                          -> Idle (abandoned());
//                                                          "Сохранить и обновить" -> Storing;
//                                                          otherwise -> Queued
//   Storing    the store of the unsaved edits is queued    stored -> Queued; refused -> Idle
//                                                          (abandoned(); the page said why)
//   Queued     the update is on the invoker, dialog hidden started -> Running;
//                                                          success/failure -> Reporting
//   Running    started: the dialog is shown                a progress value -> Drawing;
//                                                          success/failure -> Reporting
//   Drawing    QProgressDialog::setValue() runs an event   its return -> Running;
//              loop while the dialog is modal              success/failure -> Ending
//   Ending     the end came while Drawing: the dialog is   setValue's return -> Reporting
//              not deleted under itself
//   Reporting  a failure: the dialog is deleted, the end    answered -> Idle (finished())
//              message is shown
//   Verifying  a success: the dialog is deleted,           chassisRead() -> Reporting (the
//              finished() asks the page for a full read    version read against the file's);
//                                                          answered -> Idle
//
// After a success, fileVersion() is the version the chassis should report on its next full read.
//
// Dialogs are created on the heap with the page as parent and run through exec() under a guard on
// this object's life: when the page goes away while one is open (its chassis was unplugged), the
// flow ends quietly.
class FirmwareUpdateFlow : public QObject
{
    Q_OBJECT
public:
    enum class State {
        Idle,
        Choosing,
        Storing,
        Queued,
        Running,
        Drawing,
        Ending,
        Verifying,
        Reporting
    };
    Q_ENUM(State)

    // Returns the chosen path, or an empty string.
    using FileChooser = std::function<QString(QWidget *parent)>;
    // What of the configuration is not stored yet ("слот 0 (Vomar-X)"), empty for nothing.
    using UnsavedEdits = std::function<QString()>;

    FirmwareUpdateFlow(QWidget *page, const Device &device,
                       std::shared_ptr<Interfaces::TransactionFabric> transactionFabric,
                       std::shared_ptr<TransactionInvoker> invoker);
    ~FirmwareUpdateFlow() override;

    // The chassis' port: a server port that cannot switch the line's speed refuses the update
    // before the file dialog.
    void setPortName(const QString &port) { portName = port; }
    // Tests answer the file dialog with a path.
    void setFileChooser(FileChooser chooser);
    // Edits that a restart would lose; asked about before the update. The flow asks the page to
    // store them with storeRequested() and waits for storeAnswered().
    void setUnsavedEdits(UnsavedEdits edits);

    // The "(обновить)" link: file dialog, checks and questions, then the update. Outside Idle a
    // further click does nothing.
    void chooseAndStart();
    State state() const { return current; }
    // From the click until the update's end message has been answered.
    bool isBusy() const { return current != State::Idle; }
    // From the click until the update has ended: a poll answered meanwhile schedules no other. The
    // full read after a success starts polling again while its message is still to come.
    bool holdsPolling() const
    {
        return current != State::Idle && current != State::Verifying && current != State::Reporting;
    }
    // The version of the file last sent to the chassis.
    quint16 fileVersion() const { return flashedVersion; }

public Q_SLOTS:
    // The page's answer to storeRequested(): true once the chassis has stored.
    void storeAnswered(bool stored);
    // The page has applied a full read of the chassis. After a successful update this is the read
    // that shows what runs now: the end message is told (success, or the version that runs).
    void chassisRead();

Q_SIGNALS:
    // The click: the page stops polling and disables its controls.
    void began();
    // Back to Idle without an update: the page polls and takes input again.
    void abandoned();
    // Store the configuration before the update.
    void storeRequested();
    // The update ended, successfully or not: the page reads the chassis again. `restarted` when the
    // chassis went at least as far as its boot loader, which leaves its stored configuration
    // running.
    void finished(bool restarted);

private:
    using Status = Interfaces::UpdateFirmware::Status;

    // The outcome of Choosing: true when the update goes on (Storing or Queued).
    bool chooseAndQueue();
    void queueUpdate();
    void showProgress(int value);
    void ended();
    void report();
    QMessageBox::StandardButton showBox(QMessageBox::Icon icon, const QString &title,
                                        const QString &text, QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton);
    bool confirm(const QString &text);
    // The question about unsaved edits: false for "Отмена".
    bool askAboutUnsavedEdits(bool *storeFirst);
    static QString pageText(const char *text);
    // The end message of a transfer that was cut off.
    QString interruptedTransferText() const;

    QWidget *page;
    const Device &device;
    std::shared_ptr<Interfaces::TransactionFabric> transactionFabric;
    std::shared_ptr<TransactionInvoker> invoker;
    QString portName;
    FileChooser chooseFile;
    UnsavedEdits unsavedEdits;

    State current = State::Idle;
    std::unique_ptr<FirmwareFile> file;
    QPointer<UpdateProgressDialog> dialog;
    quint16 flashedVersion = 0;
    QString flashedPath;
    bool succeeded = false;
    bool pastRestart = false;
    int failedWhile = -1;
};
