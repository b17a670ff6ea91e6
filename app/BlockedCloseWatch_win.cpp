#include "BlockedCloseWatch.h"

#include <QtCore/QByteArray>

// Windows disables a window that a modal dialog blocks: its close button brings the dialog
// forward, and no close request reaches the program.
bool BlockedCloseWatch::isCloseRequest(const QByteArray &, void *, quintptr)
{
    return false;
}
