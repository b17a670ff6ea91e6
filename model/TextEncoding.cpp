/*
 * Fixes the encoding of text streams to UTF-8 and decodes single lines, with the system's encoding
 * as the fallback. Both jobs are written twice because Qt 6 replaced the codec classes that Qt 5
 * uses.
 */
#include "TextEncoding.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QTextStream>
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
#include <QtCore/QStringDecoder>
#else
#include <QtCore/QTextCodec>
#endif

void TextEncoding::useUtf8(QTextStream &stream)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    stream.setEncoding(QStringConverter::Utf8);
#else
    stream.setCodec("UTF-8");
#endif
}

QString TextEncoding::decodeLine(const QByteArray &line)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    // Stateless, so a character cut off at the end of the line counts as an error instead of
    // waiting for more bytes.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(line);
    if (!utf8.hasError())
        return text;
    QStringDecoder system(QStringConverter::System);
    return system.decode(line);
#else
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    const QString text
        = QTextCodec::codecForMib(106)->toUnicode(line.constData(), line.size(), &state);
    // Bytes left over mean that the line ends inside a character, which is not valid UTF-8 either.
    if (state.invalidChars == 0 && state.remainingChars == 0)
        return text;
    return QTextCodec::codecForLocale()->toUnicode(line);
#endif
}
