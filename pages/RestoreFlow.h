#pragma once

// A signal carries SettingChange: Qt 6's meta-types want the whole type.
#include "SettingsChanges.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVector>
#include <QtWidgets/QMessageBox>
#include <memory>

class Device;
class RestoreTrial;

namespace Interfaces {
class SettingsSerializer;
} // namespace Interfaces

// "Восстановить" on a chassis' settings page, once the operator has chosen the file. The backup
// is tried on a copy of the model first; the changes are shown slot by slot and asked about
// (RestorePreview), and only "Применить" applies them to the model, after which the page stores
// them in the chassis (restored()) and a report lists them. A file that changes nothing says so,
// and nothing is stored. A chassis that went away while the operator chose (or looked at the
// changes) gets nothing, and the operator is told.
//
// Dialogs are created on the heap with the page as parent and run under a guard: the page may go
// while one is open.
class RestoreFlow : public QObject
{
    Q_OBJECT
public:
    RestoreFlow(QWidget *page, Device &device,
                std::shared_ptr<Interfaces::SettingsSerializer> serializer);

    void restoreFrom(const QString &path);
    // The page's chassis went away: no restore reaches its model any more.
    void chassisLost() { gone = true; }

Q_SIGNALS:
    // The model holds the restored settings, `changes` of them: the page stores them in the chassis
    // and marks them unsaved until it has.
    void restored(const QVector<SettingChange> &changes);

private:
    bool confirm(const RestoreTrial &trial, const QString &path);
    // Parented to the page unless another parent is given.
    void showBox(QMessageBox::Icon icon, const QString &title, const QString &text,
                 QWidget *parent = nullptr);
    void tellChassisGone();
    static QString pageText(const char *text);

    QWidget *page;
    Device &device;
    std::shared_ptr<Interfaces::SettingsSerializer> serializer;
    bool gone = false;
};
