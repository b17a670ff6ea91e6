/*
 * Chooses the output path by asking for the console mode, which only a console handle has.
 */
#include "HelpOutput.h"

#include <QtCore/QString>
#include <io.h>

#define NOMINMAX
#include <windows.h>

namespace HelpOutput {

void print(std::FILE *stream, const QString &text)
{
    // Text already buffered goes out first: WriteConsoleW bypasses the stream's buffer and would
    // overtake it.
    std::fflush(stream);
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode = 0;
    if (handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode)) {
        DWORD written = 0;
        WriteConsoleW(handle, reinterpret_cast<const wchar_t *>(text.utf16()), DWORD(text.size()),
                      &written, nullptr);
        return;
    }
    std::fputs(text.toUtf8().constData(), stream);
    std::fflush(stream);
}

} // namespace HelpOutput
