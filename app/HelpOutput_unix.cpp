/*
 * Writes the converted text and flushes it at once, leaving nothing buffered.
 */
#include "HelpOutput.h"

#include <QtCore/QString>

namespace HelpOutput {

void print(std::FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

} // namespace HelpOutput
