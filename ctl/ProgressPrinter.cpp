/*
 * Keeps the stage, maximum and value of a running exchange and redraws from them on each change.
 * On a terminal show() rewrites one line, which finish() must end; elsewhere it prints a line only
 * when a new tenth is reached.
 */
#include "ProgressPrinter.h"

#include "Console.h"

#include <algorithm>

namespace {

constexpr int BarWidth = 30;

} // namespace

ProgressPrinter::ProgressPrinter(Console &console)
    : console(console)
    , terminal(console.isTerminal())
{ }

void ProgressPrinter::setStage(const QString &text)
{
    stage = text;
    // Each stage announces its own count right after.
    maximum = 0;
    // Forget the previous stage's position, or its value would be measured against the new
    // maximum.
    value = -1;
    lastTenth = -1;
    if (terminal)
        show();
    else
        console.print(stage);
}

void ProgressPrinter::setMaximum(int newMaximum)
{
    maximum = newMaximum;
    show();
}

void ProgressPrinter::setValue(int newValue)
{
    value = newValue;
    show();
}

void ProgressPrinter::finish()
{
    // Without a bar on screen there is no open line to end, so a second call does nothing.
    if (barShown)
        console.endLine();
    barShown = false;
}

// The exchange counts from index 0 to `maximum` (the block last sent); a maximum of 0 or a value
// of -1 marks a phase without measurable progress.
void ProgressPrinter::show()
{
    const bool counting = value >= 0 && maximum > 0;
    // Indexes start at 0, hence the added one: maximum 9 and value 4 give 5 of 10, 50 percent and
    // 15 of the 30 bar cells.
    const int total = std::max(maximum, 0) + 1;
    const int done = counting ? std::clamp(value + 1, 0, total) : 0;
    const int percent = done * 100 / total;
    if (terminal) {
        if (!counting) {
            console.printInPlace(
                QStringLiteral("[%1] %2").arg(QString(BarWidth, QLatin1Char('~')), stage));
        } else {
            const int filled = percent * BarWidth / 100;
            console.printInPlace(QStringLiteral("[%1%2] %3% %4")
                                     .arg(QString(filled, QLatin1Char('#')),
                                          QString(BarWidth - filled, QLatin1Char('.')))
                                     .arg(percent, 3)
                                     .arg(stage));
        }
        barShown = true;
        return;
    }
    // Values 10 to 19 percent share tenth 1, so only the first of them is printed.
    if (!counting || percent / 10 == lastTenth)
        return;
    lastTenth = percent / 10;
    console.print(QStringLiteral("%1: %2/%3 (%4%)").arg(stage).arg(done).arg(total).arg(percent));
}
