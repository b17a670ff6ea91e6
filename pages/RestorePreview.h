#pragma once

#include "SettingsChanges.h"

#include <QtWidgets/QDialog>

class QPushButton;

// Shows, before a restore changes anything, every setting it would change, slot by slot (the
// setting, its value now and after the restore), then what it will not restore (a value the
// chassis' module cannot take, a module absent from the file), and asks. "Применить" is the default
// button; "Отмена", Escape and closing the window change nothing.
class RestorePreview : public QDialog
{
    Q_OBJECT
public:
    RestorePreview(const QVector<SettingChange> &changes, const QStringList &shortfalls,
                   const QString &fileName, const QString &deviceText, QWidget *parent = nullptr);

    QPushButton *applyButton() const { return apply; }
    QPushButton *cancelButton() const { return cancel; }

private:
    QPushButton *apply;
    QPushButton *cancel;
};
