/*
 * Keeps a running edit counter and remembers, for each edited slot and for the control module, the
 * number of its last edit, so that a finished store drops just the edits it carried. Each change
 * notes beforehand whether anything was unsaved and hands that to update(), which decides whether
 * changed() is emitted. The two text methods read the same map, whose integer keys put the slots
 * in ascending order.
 */
#include "UnsavedChanges.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QStringList>

UnsavedChanges::UnsavedChanges(QObject *parent)
    : QObject(parent)
{ }

void UnsavedChanges::slotEdited(int slot, const QString &moduleName)
{
    const bool before = isEmpty();
    // A repeated edit replaces the slot's entry and takes the newer number: edited as 3, stored
    // with mark 3 and edited as 4 meanwhile, the slot stays unsaved.
    slots.insert(slot, {++latest, moduleName});
    update(before);
}

void UnsavedChanges::controlModuleEdited()
{
    const bool before = isEmpty();
    controlModuleEdit = ++latest;
    update(before);
}

void UnsavedChanges::stored(int mark)
{
    const bool before = isEmpty();
    for (auto it = slots.begin(); it != slots.end();) {
        if (it->edit <= mark)
            it = slots.erase(it);
        else
            ++it;
    }
    // Zero means no edit. The counter is raised before use, so the first edit is already 1.
    if (controlModuleEdit <= mark)
        controlModuleEdit = 0;
    update(before);
}

void UnsavedChanges::clear()
{
    const bool before = isEmpty();
    slots.clear();
    // The counter is not reset: a mark taken before the clear must not cover an edit made after
    // it.
    controlModuleEdit = 0;
    update(before);
}

QString UnsavedChanges::describe() const
{
    QStringList items;
    for (auto it = slots.cbegin(); it != slots.cend(); ++it)
        items << QCoreApplication::translate("UnsavedChanges", "слот %1 (%2)")
                     .arg(it.key())
                     .arg(it->moduleName);
    if (controlModuleEdit != 0)
        items << QCoreApplication::translate("UnsavedChanges", "контрольный модуль");
    return items.join(QStringLiteral(", "));
}

QString UnsavedChanges::summary() const
{
    QStringList items;
    if (!slots.isEmpty()) {
        QStringList numbers;
        for (auto it = slots.cbegin(); it != slots.cend(); ++it)
            numbers << QString::number(it.key());
        items << (numbers.size() == 1 ? QCoreApplication::translate("UnsavedChanges", "слот %1")
                                      : QCoreApplication::translate("UnsavedChanges", "слоты %1"))
                     .arg(numbers.join(QStringLiteral(", ")));
    }
    if (controlModuleEdit != 0)
        items << QCoreApplication::translate("UnsavedChanges", "контрольный модуль");
    return items.join(QStringLiteral(", "));
}

// Every change is announced, also one that leaves the page unsaved: the description changed.
void UnsavedChanges::update(bool before)
{
    if (before && isEmpty())
        return;
    Q_EMIT changed(!isEmpty());
}
