#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QSortFilterProxyModel>
#include <functional>

// Narrows the alarm history to the alarms still active and to a period: an alarm is in the period
// when it lasted into it (one that is still active always is).
class AlarmHistoryFilter : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    explicit AlarmHistoryFilter(QObject *parent = nullptr);

    void setActiveOnly(bool on);
    // The last `days` days; 0 for the whole history read.
    void setPeriodDays(int days);
    void setClock(Clock clock);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    bool activeOnly = false;
    int periodDays = 0;
    Clock clock;
};
