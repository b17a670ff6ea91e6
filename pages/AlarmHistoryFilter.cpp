/*
 * Judges an alarm by its state first and its end time second; each setter re-runs that test on the
 * rows.
 */
#include "AlarmHistoryFilter.h"

#include "AlarmHistoryModel.h"

AlarmHistoryFilter::AlarmHistoryFilter(QObject *parent)
    : QSortFilterProxyModel(parent)
    , clock(&QDateTime::currentDateTime)
{ }

void AlarmHistoryFilter::setActiveOnly(bool on)
{
    activeOnly = on;
    invalidateFilter();
}

void AlarmHistoryFilter::setPeriodDays(int days)
{
    periodDays = days;
    invalidateFilter();
}

void AlarmHistoryFilter::setClock(Clock newClock)
{
    clock = std::move(newClock);
    invalidateFilter();
}

bool AlarmHistoryFilter::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    const bool active = index.data(AlarmHistoryModel::ActiveRole).toBool();
    if (active)
        return true;
    if (activeOnly)
        return false;
    if (periodDays <= 0)
        return true;
    // The bound is inclusive: with 7 days, an alarm that ended exactly 7 days before the clock's
    // time stays, and one that ended a second earlier is hidden.
    return index.data(AlarmHistoryModel::EndedRole).toDateTime() >= clock().addDays(-periodDays);
}
