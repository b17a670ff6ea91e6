#pragma once

#include <QtCore/QObject>
#include <QtCore/QSet>

class SettingsView;

// "Сохранить все" when the window closes: stores the configuration of every page given and waits
// for the chassis' answers. done(true) once every chassis has stored; done(false) as soon as one
// refuses or is lost, whose page has then told the operator (or lost its tab), so the window stays.
// Deletes itself after done().
class StoreBeforeClose : public QObject
{
    Q_OBJECT
public:
    StoreBeforeClose(const QList<SettingsView *> &pages, QObject *parent);

Q_SIGNALS:
    void done(bool allStored);

private:
    void answered(SettingsView *page, bool stored);

    QSet<SettingsView *> waiting;
    bool ended = false;
};
