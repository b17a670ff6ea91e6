#pragma once

class QByteArray;
class QString;
class QTextStream;

// The encoding of the text files the program writes and reads back (event logs): UTF-8 on every
// system, so that a log written on a Windows PC with an English or German code page keeps its
// Russian text. Logs written by earlier versions in the system's code page are still read.
class TextEncoding
{
public:
    // Makes the stream write and read UTF-8, whatever the system's code page.
    static void useUtf8(QTextStream &stream);
    // One line of a file (without its line end): UTF-8 when it is valid UTF-8, else the system's
    // 8-bit code page (a log of an earlier version on Windows).
    static QString decodeLine(const QByteArray &line);
};
