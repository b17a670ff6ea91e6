// Rewrites a name file over and over until it is killed: each round stores new names for the
// same chassis and writes them when the repository goes. Every round's file has the same size.
#include "NameRepository.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <cstdio>
#include <memory>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    const QString path = QString::fromLocal8Bit(argv[1]);
    const int count = QByteArray(argv[2]).toInt();
    for (int round = 0;; ++round) {
        auto names = std::make_unique<NameRepository>(new QFile(path));
        const QChar mark = round % 2 ? QLatin1Char('B') : QLatin1Char('A');
        for (int i = 0; i < count; ++i)
            names->setName(QStringLiteral("Tarsel-X"),
                           QStringLiteral("PSN%1").arg(i, 9, 10, QLatin1Char('0')),
                           QStringLiteral("Name-%1-%2").arg(mark).arg(i, 5, 10, QLatin1Char('0')));
        names.reset();
        std::printf("written %d\n", round);
        std::fflush(stdout);
    }
}
