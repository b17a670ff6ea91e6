#include "ListCommand.h"

#include "ChassisProbe.h"
#include "Console.h"
#include "PortReport.h"
#include "Session.h"
#include "TextTable.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

ExitCode ListCommand::run(Console &console, const QStringList &catalog, bool json)
{
    PortReport report;
    auto found = ChassisProbe::probe(catalog, &report);
    if (found.empty()) {
        // One array whatever was found: a script parses the output the same way every time.
        if (json)
            console.printJson("[]");
        console.error(tr("Устройства не найдены"));
        report.print(console);
        return ExitCode::NotFound;
    }
    TextTable table(
        {tr("Порт"), tr("Модель"), tr("Серийный номер"), tr("Версия ПО"), tr("Имя устройства")});
    QJsonArray chassisList;
    for (FoundChassis &chassis : found) {
        Session session(std::move(chassis));
        Device &device = session.device();
        const bool tarselX = device.model() == SearchDevice::TarselX;
        if (json) {
            chassisList.append(session.identityJson());
        } else {
            table.addRow({session.port(), device.modelName(), device.serialNumberText(),
                          tarselX ? device.firmwareVersionText() : QStringLiteral("-"),
                          device.name()});
        }
    }
    if (json)
        console.printJson(QJsonDocument(chassisList).toJson(QJsonDocument::Compact));
    else
        for (const QString &line : table.lines())
            console.print(line);
    // A chassis stuck in its boot loader is no chassis for the list, but it needs a hand.
    for (const QString &line : report.waitingForFirmwareLines())
        console.error(line);
    return ExitCode::Success;
}
