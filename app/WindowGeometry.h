#pragma once

class QByteArray;

namespace WindowGeometry {

// QWidget::restoreGeometry accepts a value cut short after its magic number and places the window
// from zeros read past the end, so a damaged "settings.ini" would open a misplaced window. A value
// is restorable only when its fixed part (magic, version, frame and normal geometry, screen, two
// flags) is complete and describes real rectangles.
bool isRestorable(const QByteArray &geometry);

} // namespace WindowGeometry
