#pragma once

#include <QtCore/QString>

class QFileDevice;

// A file's owner kept when another user (root running an operator's command) writes it anew: a
// file replaced whole belongs to whoever wrote it, and the service that owns the file could not
// write it any more.
namespace FileOwner {

struct Owner
{
    bool known = false;
    uint user = 0;
    uint group = 0;
};

// The owner of `path` as it is now; not known when the file does not exist.
Owner of(const QString &path);
// Gives the open `file` (a QSaveFile's new file before its commit()) to `owner` when it is known
// and the file has another; false with `error` when that is not allowed. Where files have no such
// owners, nothing to do.
bool give(QFileDevice &file, const Owner &owner, QString *error);

} // namespace FileOwner
