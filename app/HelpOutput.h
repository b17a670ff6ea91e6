#pragma once

#include <cstdio>

class QString;

// The window's help, version and mistakes on the console it was started from: in the locale's
// encoding on Unix; on Windows in wide characters to a console and in UTF-8 to a pipe or a file,
// as tarselctl writes them (the system's 8-bit code page has no Cyrillic on most PCs).
namespace HelpOutput {

void print(std::FILE *stream, const QString &text);

} // namespace HelpOutput
