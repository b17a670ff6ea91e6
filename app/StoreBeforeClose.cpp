/*
 * Each page leaves the waiting set with its first answer; the last success or the first failure
 * ends the wait.
 */
#include "StoreBeforeClose.h"

#include "SettingsView.h"

StoreBeforeClose::StoreBeforeClose(const QList<SettingsView *> &pages, QObject *parent)
    : QObject(parent)
{
    for (SettingsView *page : pages) {
        waiting.insert(page);
        connect(page, &SettingsView::storeFinished, this,
                [this, page](bool stored) { answered(page, stored); });
        connect(page, &SettingsView::disconnected, this, [this, page] { answered(page, false); });
    }
    // A loop of its own: if a page answered at once while others were still unlisted, the set
    // would look empty and done(true) would come early.
    for (SettingsView *page : pages)
        page->storeConfiguration();
}

void StoreBeforeClose::answered(SettingsView *page, bool stored)
{
    if (ended || !waiting.remove(page))
        return;
    if (stored && !waiting.isEmpty())
        return;
    ended = true;
    deleteLater();
    Q_EMIT done(stored);
}
