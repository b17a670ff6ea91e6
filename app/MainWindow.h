#pragma once

#include "DeviceContext.h"
#include "DeviceSearch.h"
#include "SearchSetup.h"

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtWidgets/QWidget>
#include <memory>
#include <unordered_map>

class AttentionMarks;
class DesktopNotifier;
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

    // Alarms of the chassis shown: desktop notifications and the tabs' marks.
    DesktopNotifier *notifier() const { return notifications; }
    AttentionMarks *attentionMarks() const { return attention; }

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void searchForFreeTabs();
    void onDeviceFound(const FoundPort &chassis);
    void onDeviceDisconnected(SettingsView *page);
    void onCurrentTabChanged(int index);
    void followAlarms(SettingsView *page);
    void showSearching(bool searching);
    void showPortProblems(const PortProblems &problems);
    bool isSimulated(const QWidget *page) const;
    // A firmware update runs to its end: the window stays while one is chosen, queued or running.
    bool firmwareUpdateRuns();
    // The operator's answer about chassis with unsaved changes: true when the window may close.
    bool mayCloseWithUnsavedChanges();
    // Everything the tab's title says beyond the chassis' name (its overview's marker).
    void decorateTab(SettingsView *page);
    // Every overview in sight: the compact form for all of them when the full ones do not fit.
    void fitOverviews();
    void restoreGeometryFromSettings();
    void saveGeometryToSettings() const;

    const SearchSetup setup;
    std::unique_ptr<Ui::MainWindow> ui;
    std::unordered_map<SearchDevice::DeviceType, DeviceContext> contexts;
    std::unique_ptr<DeviceSearch> search;
    // The port each tab's chassis was found on.
    QHash<const QWidget *, QString> tabPorts;
    // The pages of chassis that a running monitor holds, reached through it.
    QSet<const QWidget *> throughMonitor;
    DesktopNotifier *notifications;
    AttentionMarks *attention;
    // Pages whose chassis delivered its full read.
    QSet<const QWidget *> readPages;
    // Set while the window waits for the stores the operator asked for when closing it.
    bool storingBeforeClose = false;
};
