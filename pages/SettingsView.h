#pragma once

#include "Device.h"
#include "DeviceContext.h"

#include <QtCore/QModelIndex>
#include <QtWidgets/QWidget>
#include <memory>

class EventLog;
class FirmwareUpdateFlow;
class QTimer;

namespace Ui {
class SettingsView;
}

// The page of one connected chassis and the only party that talks to it: reads it once, then
// polls it 800 ms after each answer, shows its identity and name, and keeps its event log. Any
// failed exchange means the chassis is gone.
class SettingsView : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString type READ type)
public:
    explicit SettingsView(const DeviceContext &context);
    ~SettingsView() override;

    QString type() const;

    Device device;

Q_SIGNALS:
    void disconnected();

private Q_SLOTS:
    void on_name_editingFinished();
    void on_updateFirmwareBtn_clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void requestAllDeviceInfo();
    void requestDeviceUpdate();
    void setControlsEnabled(bool on);

    std::shared_ptr<Interfaces::TransactionFabric> transactionFabric;
    std::shared_ptr<NameRepository> nameRepository;
    std::shared_ptr<TransactionInvoker> invoker;
    std::unique_ptr<Ui::SettingsView> ui;
    EventLog *eventLog;
    QTimer *pollTimer;
    FirmwareUpdateFlow *firmwareUpdate;
};
