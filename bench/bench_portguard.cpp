// What a search pass spends looking at the system before it opens anything: resolving the names of
// the catalog to their devices and checking them against the kernel's console and the terminals
// other processes hold (every process' stat, and the open files of those the user may look at).
// Opens no port: the names are only resolved and compared.
//
//   build/bench/bench_portguard [passes] [extra pseudo-terminals]

#include "PortCatalog.h"
#include "PortGuard.h"
#include "SimulatedChassis.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QRegularExpression>
#include <QtCore/QTextStream>
#include <algorithm>
#include <memory>
#include <vector>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const int passes = arguments.size() > 1 ? arguments.at(1).toInt() : 200;
    const int extra = arguments.size() > 2 ? arguments.at(2).toInt() : 4;

    // The machine's own names as the system lists them (resolved, never opened), and the
    // simulator's pseudo-terminals as --port paths.
    QStringList names;
    for (const QString &tty : QDir(QStringLiteral("/sys/class/tty"))
                                  .entryList({QStringLiteral("ttyS*"), QStringLiteral("ttyUSB*"),
                                              QStringLiteral("ttyACM*")}))
        names << tty;
    std::vector<std::unique_ptr<Sim::SimulatedChassis>> chassis;
    for (int i = 0; i < extra; ++i) {
        chassis.push_back(std::make_unique<Sim::SimulatedChassis>(Sim::Model::TarselX));
        names << chassis.back()->slavePath();
    }
    const auto catalog = PortCatalog::fixed(names);
    const PortGuard guard;

    std::vector<qint64> resolve;
    std::vector<qint64> check;
    int guarded = 0;
    for (int pass = 0; pass < passes; ++pass) {
        QElapsedTimer timer;
        timer.start();
        const CatalogPorts ports = catalog->devices();
        resolve.push_back(timer.nsecsElapsed() / 1000);
        timer.restart();
        guarded = guard.check(ports).size();
        check.push_back(timer.nsecsElapsed() / 1000);
    }
    const auto report = [](std::vector<qint64> values) {
        std::sort(values.begin(), values.end());
        return QStringLiteral("median %1 µs, 99th percentile %2 µs")
            .arg(values[values.size() / 2])
            .arg(values[std::min(values.size() - 1, values.size() * 99 / 100)]);
    };
    const int processes = QDir(QStringLiteral("/proc"))
                              .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                              .filter(QRegularExpression(QStringLiteral("^[0-9]+$")))
                              .size();
    QTextStream out(stdout);
    out << names.size() << " names, " << processes << " processes, " << guarded << " guarded, "
        << passes << " passes\n"
        << "resolve: " << report(resolve) << "\n"
        << "guard:   " << report(check) << "\n";
    return 0;
}
