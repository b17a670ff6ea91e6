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
    if (barShown)
        console.endLine();
    barShown = false;
}

void ProgressPrinter::show()
{
    const int percent = maximum > 0 ? std::clamp(value * 100 / maximum, 0, 100) : 0;
    if (terminal) {
        const int filled = percent * BarWidth / 100;
        console.printInPlace(QStringLiteral("[%1%2] %3% %4")
                                 .arg(QString(filled, QLatin1Char('#')),
                                      QString(BarWidth - filled, QLatin1Char('.')))
                                 .arg(percent, 3)
                                 .arg(stage));
        barShown = true;
        return;
    }
    if (maximum <= 0 || percent / 10 == lastTenth)
        return;
    lastTenth = percent / 10;
    console.print(
        QStringLiteral("%1: %2/%3 (%4%)").arg(stage).arg(value).arg(maximum).arg(percent));
}
