#pragma once

#include "DeviceContext.h"
#include "DeviceSearch.h"
#include "SearchSetup.h"

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtWidgets/QWidget>
#include <memory>
#include <unordered_map>

class PortCatalog;
class SettingsView;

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
    explicit MainWindow(SearchSetup setup, QWidget *parent = nullptr);
    ~MainWindow() override;

    // Kept in the working directory: the window geometry and the ports never to open.
    static const QString SettingsFile;

private:
    void searchForFreeTabs();
    void onDeviceFound(const FoundPort &chassis);
    void onDeviceDisconnected(SettingsView *page);
    void onCurrentTabChanged(int index);
    void showSearching(bool searching);
    void showPortProblems(const PortProblems &problems);
    bool isSimulated(const QWidget *page) const;
    void restoreGeometryFromSettings();
    void saveGeometryToSettings() const;

    const SearchSetup setup;
    std::unique_ptr<Ui::MainWindow> ui;
    std::unordered_map<SearchDevice::DeviceType, DeviceContext> contexts;
    std::unique_ptr<DeviceSearch> search;
    // The port each tab's chassis was found on.
    QHash<const QWidget *, QString> tabPorts;
    // Pages whose chassis delivered its full read.
    QSet<const QWidget *> readPages;
};
