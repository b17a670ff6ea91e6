#include "FileOwner.h"

// A file written anew on Windows takes the folder's permissions: nothing to give back.
FileOwner::Owner FileOwner::of(const QString &)
{
    return {};
}

bool FileOwner::give(QFileDevice &, const Owner &, QString *)
{
    return true;
}
