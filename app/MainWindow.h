#pragma once

#include "DeviceContext.h"
#include "SearchDevice.h"

#include <QtWidgets/QWidget>
#include <memory>
#include <unordered_map>

class PortCatalog;
class SettingsView;
class TransactionInvoker;

namespace Ui {
class MainWindow;
}

// The program's one window: a header, and one tab per connected chassis (at most four), found by a
// search that runs in the background whenever a tab is free.
class MainWindow : public QWidget
{
    Q_OBJECT
public:
    // Searches the operating system's serial ports.
    explicit MainWindow(QWidget *parent = nullptr);
    explicit MainWindow(std::shared_ptr<const PortCatalog> ports, QWidget *parent = nullptr);
    ~MainWindow() override;

private:
    void startSearch();
    void onDeviceFound(SearchDevice::DeviceType type);
    void onDeviceDisconnected(SettingsView *page);
    void onCurrentTabChanged(int index);
    void restoreGeometryFromSettings();
    void saveGeometryToSettings() const;

    std::shared_ptr<const PortCatalog> ports;
    std::unique_ptr<Ui::MainWindow> ui;
    std::unordered_map<SearchDevice::DeviceType, DeviceContext> contexts;
    std::unique_ptr<TransactionInvoker> searchInvoker;
};
