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
class LostChassisPage;
class MiniView;
class QLabel;
class PortCatalog;
class SettingsView;

namespace Ui {
class MainWindow;
}

// The program's one window: a header, and one tab per connected chassis (at most four), found by a
// search that runs in the background whenever a tab is free. A chassis that stops answering keeps
// its tab (LostChassisPage) until it answers again, found by its serial number, or the operator
// closes the tab; such a tab leaves the search free to find chassis, and gives way to a new one
// only when all four places are taken, the one silent longest first, and never while it shows an
// alarm: a chassis that finds no place is not shown, and the window says so.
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
    void addChassisTab(SettingsView *page, MiniView *overview);
    // The chassis of `page` has been read: it takes back its own lost tab, or, found while all
    // four places were taken, the place of the chassis silent longest.
    void placeReadChassis(SettingsView *page);
    // `overview`: that of a chassis not shown yet.
    void takeOverLostTab(SettingsView *page, LostChassisPage *lost, MiniView *overview);
    void closeLostTab(LostChassisPage *lost);
    // A read chassis with no place left (every lost tab shows an alarm): its page goes, its port
    // rests until a place comes free, and the window names it once.
    void turnAway(SettingsView *page, MiniView *overview);
    // Before a tab goes: the keyboard stays with the tab bar, so that no field of the next page
    // takes it (a name field with all its text selected would take the next key).
    void keepKeyboardFrom(QWidget *page);
    int connectedChassisCount() const;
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
    // The tab bar measures the overview's tab again, after the overview changed its size.
    void remeasureTab(MiniView *overview);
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
    // Chassis found while every place was taken (some by lost chassis), with their overviews:
    // shown once read, when it is known whose place they take.
    QHash<SettingsView *, MiniView *> waiting;
    // The chassis lost since they last answered (model and serial number), with the title their
    // desktop notifications carry: whether or not its tab is still there, the chassis that
    // answers again takes its loss and its alarms off the desktop.
    QHash<QString, QString> lostTitles;
    // Chassis turned away for want of a place, by model and serial number, with their ports.
    QHash<QString, QString> turnedAway;
    QLabel *noRoom;
    // Pages whose chassis delivered its full read.
    QSet<const QWidget *> readPages;
    // Set while the window waits for the stores the operator asked for when closing it.
    bool storingBeforeClose = false;
};
