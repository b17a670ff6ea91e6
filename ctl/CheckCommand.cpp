#include "CheckCommand.h"

#include "ChassisProbe.h"
#include "CheckRead.h"
#include "CommandLine.h"
#include "Commands.h"
#include "Console.h"
#include "Device.h"
#include "EmptyModule.h"
#include "Module.h"
#include "ModuleFabric.h"
#include "PortReport.h"
#include "Session.h"
#include "TransactionInvoker.h"

#include <QtCore/QEventLoop>

namespace {

const char *const statusWords[] = {"OK", "WARNING", "CRITICAL", "UNKNOWN"};

QString statusLine(CheckCommand::Status status, const QString &text,
                   const QString &performance = QString())
{
    QString line = QStringLiteral("TARSEL %1 - %2").arg(QLatin1String(statusWords[status]), text);
    if (!performance.isEmpty())
        line += QStringLiteral(" | ") + performance;
    return line;
}

} // namespace

CheckCommand::Status CheckCommand::statusOf(StatusSeverity severity)
{
    switch (severity) {
    case StatusSeverity::Normal:
        return Ok;
    case StatusSeverity::Warning:
        return Warning;
    case StatusSeverity::Critical:
        break;
    }
    return Critical;
}

QString CheckCommand::unknownLine(const QString &reason)
{
    return statusLine(Unknown, reason);
}

CheckCommand::Status CheckCommand::run(Console &console, const Invocation &invocation,
                                       const QStringList &catalog)
{
    const QString port = invocation.arguments.at(0);
    QString line;
    Status status = Unknown;
    QEventLoop loop;
    const auto judge = [&](SearchDevice::DeviceType type,
                           const Interfaces::GetAllDeviceInfo::Response &response) {
        Device device(std::make_shared<ModuleFabric>(), type);
        // Judged by the errors the chassis reports now, as the window shows it after the read;
        // the latched ones stay for the window and the monitor.
        device.applyFullRead(response);
        QStringList problems;
        QStringList performance;
        int looked = 0;
        status = Ok;
        for (int slot = 0; slot < device.moduleCount(); ++slot) {
            if (!(invocation.slotMask >> slot & 1u))
                continue;
            const Module *module = device.module(slot);
            Status slotStatus = Ok;
            QString slotText;
            if (qobject_cast<const EmptyModule *>(module)) {
                // Every slot is looked at by default, and most racks have empty ones; a slot named
                // by --slots must hold its module: a module taken out is an outage.
                if (!invocation.slotsNamed)
                    continue;
                slotStatus = Critical;
                slotText = tr("слот %1: модуль отсутствует").arg(slot);
            } else {
                ++looked;
                if (module->hasSignalLevel())
                    performance << QStringLiteral("slot%1=%2").arg(slot).arg(module->signalLevel());
                slotStatus = statusOf(severityOf(module->status()));
                slotText
                    = tr("слот %1 (%2): %3")
                          .arg(QString::number(slot), module->name(), statusName(module->status()));
            }
            if (slotStatus == Ok)
                continue;
            // The worst slot decides, wherever it sits.
            status = std::max(status, slotStatus);
            problems << slotText;
        }
        const QString chassis
            = QStringLiteral("%1 %2").arg(device.modelName(), device.serialNumberText());
        const QString text = problems.isEmpty()
            ? tr("%1: модулей в норме: %2").arg(chassis).arg(looked)
            : QStringLiteral("%1: %2").arg(chassis, problems.join(QStringLiteral("; ")));
        line = statusLine(status, text, performance.join(QLatin1Char(' ')));
    };

    if (Session::isSerialNumberText(port)) {
        // The chassis is looked for on every port of the catalog, as the other commands do, and
        // given as long as on its own port.
        PortReport report;
        auto found = ChassisProbe::probe(catalog, &report, LinkTiming::ReplyTimeoutMs);
        if (const auto chassis = Session::withSerialNumber(found, port); chassis != found.end()) {
            judge(chassis->model, chassis->response);
            console.print(line);
            return status;
        }
        // Not found, but a port could not be looked at: it may be there, so nothing is known.
        const QStringList unopened = report.unopenedLines();
        if (!unopened.isEmpty()) {
            console.print(statusLine(
                Unknown,
                tr("устройство с серийным номером %1 не найдено, а не все порты удалось проверить: "
                   "%2")
                    .arg(port, unopened.join(QStringLiteral("; ")))));
            return Unknown;
        }
        console.print(statusLine(
            Critical,
            tr("устройство с серийным номером %1 не отвечает ни на одном порту").arg(port)));
        return Critical;
    }

    auto *check = new CheckRead(port);
    QObject::connect(check, &CheckRead::unusable, &loop, [&](const QString &reason, bool outage) {
        // A pulled adapter or a chassis stuck in its boot loader: that pages.
        status = outage ? Critical : Unknown;
        line = statusLine(status, reason);
        loop.quit();
    });
    QObject::connect(check, &CheckRead::silent, &loop, [&] {
        status = Critical;
        line = statusLine(status, tr("устройство на порту %1 не отвечает").arg(port));
        loop.quit();
    });
    QObject::connect(check, &Interfaces::Transaction::failure, &loop, [&] {
        status = Critical;
        line = statusLine(status, tr("связь с устройством на порту %1 потеряна").arg(port));
        loop.quit();
    });
    QObject::connect(
        check, &CheckRead::read, &loop,
        [&](SearchDevice::DeviceType type, const Interfaces::GetAllDeviceInfo::Response &response) {
            judge(type, response);
            loop.quit();
        });
    {
        TransactionInvoker invoker;
        invoker.enqueue(check);
        loop.exec();
    }
    console.print(line);
    return status;
}
