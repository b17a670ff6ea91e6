/*
 * Decodes the leading fields of a saved geometry in the order they were written. Reading past the
 * end leaves the stream's status other than Ok, so one check after all reads covers every field.
 */
#include "WindowGeometry.h"

#include <QtCore/QByteArray>
#include <QtCore/QDataStream>
#include <QtCore/QRect>

namespace WindowGeometry {

bool isRestorable(const QByteArray &geometry)
{
    QDataStream stream(geometry);
    stream.setVersion(QDataStream::Qt_4_0);
    quint32 magic = 0;
    quint16 major = 0, minor = 0;
    QRect frame, normal;
    qint32 screen = 0;
    quint8 maximized = 0, fullScreen = 0;
    stream >> magic >> major >> minor >> frame >> normal >> screen >> maximized >> fullScreen;
    return stream.status() == QDataStream::Ok && magic == 0x1D9D0CB && frame.isValid()
        && normal.isValid();
}

} // namespace WindowGeometry
