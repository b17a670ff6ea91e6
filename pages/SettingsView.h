#pragma once

// A signal carries SettingChange: Qt 6's meta-types want the whole type.
#include "Device.h"
#include "DeviceContext.h"
#include "SettingsChanges.h"

#include <QtCore/QModelIndex>
#include <QtWidgets/QWidget>
#include <functional>
#include <memory>

class AlarmHistoryView;
class EventLog;
class FirmwareUpdateFlow;
class RestoreFlow;
class QTimer;
class UnsavedChanges;
class ModuleView;
class QLabel;

namespace Interfaces {
class SettingsSerializer;
} // namespace Interfaces

namespace Ui {
class SettingsView;
}

// The page of one connected chassis and the only party that talks to it: reads it once, then
// polls it 800 ms after each answer, shows its identity and name, and keeps its event log. The
// operator's changes (module pages, the control module, "Сохранить") go to the chassis from here.
// Any failed exchange means the chassis is gone.
class SettingsView : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString type READ type)
public:
    explicit SettingsView(const DeviceContext &context);
    ~SettingsView() override;

    QString type() const;
    // The overview's request for another control module: the model follows at once, a Tarsel-X
    // is told.
    void changeControlModule(int slot);
    // Stores the device's configuration in the chassis' non-volatile memory; "Сохранить" stays
    // disabled until the chassis has answered.
    void storeConfiguration();
    // From the click on "(обновить)" until the update's end: the window may not close meanwhile.
    bool isUpdatingFirmware() const;

    // Edits since the last successful store that are not yet in the chassis' non-volatile memory
    // (on a Tarsel: not yet in the chassis at all).
    bool hasUnsavedChanges() const;
    QString unsavedChanges() const;
    // The operator closes the program without storing them: the event log says so.
    void dropUnsavedChanges();

    // Asks the operator for a backup file to write (saving) or to read. The page asks through
    // QFileDialog unless a test answers in its place.
    using FileQuestion
        = std::function<QString(QWidget *parent, const QString &caption, const QString &directory,
                                const QString &filter, bool saving)>;
    void setFileQuestion(FileQuestion question);
    // The chassis' alarm history in place of the main page until its "Назад".
    void showAlarmHistory();

    Device device;

Q_SIGNALS:
    void disconnected();
    void unsavedChangesChanged(bool unsaved);
    // The answer to a store: true once the chassis has stored the configuration, false when it
    // answered otherwise. A chassis that does not answer at all gives disconnected() alone: what
    // waits for the store (a firmware update) goes with the page.
    void storeFinished(bool stored);

private Q_SLOTS:
    void on_saveChangesBtn_clicked();
    void on_configTable_clicked(const QModelIndex &index);
    void on_name_editingFinished();
    void on_createBackupBtn_clicked();
    void on_restoreBackupBtn_clicked();
    void on_updateFirmwareBtn_clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void requestAllDeviceInfo();
    void requestDeviceUpdate();
    void schedulePoll();
    void setControlsEnabled(bool on);
    void showRejectedParameters();
    void openModulePage(int slot);
    void closeModulePage();
    void sendModuleConfig(int slot);
    void sendThresholdLevels();
    QString askForBackupFile(const QString &caption, bool saving);
    void storeRestoredConfiguration(const QVector<SettingChange> &changes);
    void showUnsavedChanges(bool unsaved);
    void logLostChanges(const QString &what);

    std::shared_ptr<Interfaces::ModuleViewFabric> moduleViewFabric;
    std::shared_ptr<Interfaces::TransactionFabric> transactionFabric;
    std::shared_ptr<NameRepository> nameRepository;
    std::shared_ptr<TransactionInvoker> invoker;
    std::shared_ptr<Interfaces::SettingsSerializer> serializer;
    std::unique_ptr<Ui::SettingsView> ui;
    EventLog *eventLog;
    QTimer *pollTimer;
    ModuleView *modulePage = nullptr;
    AlarmHistoryView *alarmHistory = nullptr;
    QWidget *alarmHistoryButton = nullptr;
    QString settingsFile;
    FileQuestion fileQuestion;
    FirmwareUpdateFlow *firmwareUpdate;
    UnsavedChanges *unsaved;
    QLabel *unsavedLabel;
    RestoreFlow *restoreFlow;
};
