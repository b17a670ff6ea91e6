#pragma once

#include <QtWidgets/QWidget>

class AlarmHistoryFilter;
class AlarmHistoryModel;
class EventLog;
class QCheckBox;
class QComboBox;
class QLabel;
class QTableView;

// The alarm history of one chassis on its settings page: newest first, with the filter
// "только активные" and a choice of period. Built from the chassis' event logs and following the
// log live from the moment it is created.
class AlarmHistoryView : public QWidget
{
    Q_OBJECT
public:
    AlarmHistoryView(EventLog *log, const QString &serial, QWidget *parent = nullptr);

    AlarmHistoryModel *model() const { return history; }
    AlarmHistoryFilter *filter() const { return filtered; }
    QTableView *table() const { return view; }
    QCheckBox *activeOnlyBox() const { return activeOnly; }
    QComboBox *periodBox() const { return period; }
    // The chassis named beside the title (ChassisTitle).
    void setChassis(const QString &title);

Q_SIGNALS:
    void back();

private:
    void showState();

    AlarmHistoryModel *history;
    AlarmHistoryFilter *filtered;
    QTableView *view;
    QCheckBox *activeOnly;
    QComboBox *period;
    QLabel *state;
    QLabel *chassis;
};
