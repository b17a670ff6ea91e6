#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

// Where a program's help and manual page name its options, for the tests that hold them to the
// options the program takes.
namespace OptionTexts {

// Every long option named in a text, without dashes and once each: "--name" in a help text,
// "\-\-name" in a manual page's roff source.
QStringList named(const QString &text);
// The options an OPTIONS section of a manual page describes: the first long option of each
// heading line (".B", ".BI" or ".BR" right after ".TP").
QStringList manOptionHeadings(const QString &page);
// A section of a manual page, from ".SH NAME" to the next ".SH".
QString manSection(const QString &page, const QString &name);
// A block of a help text from the line `heading` to the next empty line.
QString helpBlock(const QString &help, const QString &heading);
// The text of a file, or an empty string.
QString fileText(const QString &path);

} // namespace OptionTexts
