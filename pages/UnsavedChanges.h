#pragma once

#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QString>

// The edits of one chassis' configuration that have not reached its non-volatile memory yet (on a
// Tarsel, that have not reached the chassis at all): module settings by slot and the control
// module. Thresholds are not among them: a Tarsel-X keeps them at once.
//
// A store carries the configuration as it was when it was asked for; its success clears only the
// edits made before that moment (mark()), so an edit made while the store is on its way stays.
class UnsavedChanges : public QObject
{
    Q_OBJECT
public:
    explicit UnsavedChanges(QObject *parent = nullptr);

    void slotEdited(int slot, const QString &moduleName);
    void controlModuleEdited();
    // The moment a store is asked for; stored() with it clears what that store carried.
    int mark() const { return latest; }
    void stored(int mark);
    // Forgets every edit (the chassis was read anew, or the operator chose not to store).
    void clear();

    bool isEmpty() const { return slots.isEmpty() && controlModuleEdit == 0; }
    // "слот 0 (Vomar-X), слот 3 (Vomar-R), контрольный модуль"
    QString describe() const;
    // "слоты 0, 3, контрольный модуль": short enough for one line on the page.
    QString summary() const;

Q_SIGNALS:
    void changed(bool unsaved);

private:
    void update(bool before);

    struct SlotEdit
    {
        int edit;
        QString moduleName;
    };
    int latest = 0;
    QMap<int, SlotEdit> slots;
    int controlModuleEdit = 0;
};
