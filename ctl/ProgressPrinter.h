#pragma once

#include <QtCore/QString>

class Console;

// Progress of a long exchange: a bar redrawn in place on a terminal, plain lines (each stage, then
// every tenth of the way) when standard output goes to a file or a pipe.
class ProgressPrinter
{
public:
    explicit ProgressPrinter(Console &console);

    void setStage(const QString &stage);
    void setMaximum(int maximum);
    void setValue(int value);
    // Ends a bar's line.
    void finish();

private:
    void show();

    Console &console;
    const bool terminal;
    QString stage;
    int maximum = 0;
    int value = -1;
    int lastTenth = -1;
    bool barShown = false;
};
