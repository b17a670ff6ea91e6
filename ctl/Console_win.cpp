#include "Console.h"
#include "TextEncoding.h"

#include <cstdio>
#include <io.h>

#define NOMINMAX
#include <windows.h>

namespace {

// A console window, written in wide characters: the text streams hand it UTF-8, whole
// characters at a time (they encode whole strings).
class WideConsole : public QIODevice
{
public:
    explicit WideConsole(HANDLE handle)
        : handle(handle)
    {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        const QString text = QString::fromUtf8(data, int(size));
        const auto *wide = reinterpret_cast<const wchar_t *>(text.utf16());
        DWORD left = DWORD(text.size());
        while (left > 0) {
            DWORD written = 0;
            if (!WriteConsoleW(handle, wide, left, &written, nullptr) || written == 0)
                return -1;
            wide += written;
            left -= written;
        }
        return size;
    }

private:
    HANDLE handle;
};

// The console behind a standard stream, or nullptr for a pipe, a file or none.
std::unique_ptr<QIODevice> consoleOf(DWORD stream)
{
    const HANDLE handle = GetStdHandle(stream);
    DWORD mode = 0;
    if (handle == INVALID_HANDLE_VALUE || !handle || !GetConsoleMode(handle, &mode))
        return nullptr;
    return std::make_unique<WideConsole>(handle);
}

} // namespace

void Console::setUpStreams()
{
    outConsole = consoleOf(STD_OUTPUT_HANDLE);
    errConsole = consoleOf(STD_ERROR_HANDLE);
    if (outConsole)
        outText = outConsole.get();
    out.setDevice(outText);
    err.setDevice(errConsole ? errConsole.get() : &errFile);
    // The system's 8-bit code page has neither Cyrillic nor µ on most PCs.
    TextEncoding::useUtf8(out);
    TextEncoding::useUtf8(err);
}

bool Console::readerGone() const
{
    return false; // a write to a closed pipe fails, which the command sees
}

bool Console::isTerminal() const
{
    return _isatty(_fileno(stdout));
}
