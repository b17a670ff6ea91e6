// The stored window geometry ("geometry" in "settings.ini"): checked, then restored on a window
// when the check lets it through, as the main window does.
//
// Input: the stored value's bytes.
#include "WindowGeometry.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

namespace {

// Kept to the end of the process: destroyed among the static objects at exit, the application
// would outlive its platform plugin.
QWidget *window = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_geometry";
    static char *argv[] = {name, nullptr};
    new QApplication(argc, argv);
    window = new QWidget;
    window->resize(1280, 600);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray value(reinterpret_cast<const char *>(data), int(size));
    if (WindowGeometry::isRestorable(value))
        window->restoreGeometry(value);
    return 0;
}
