#include "ListCommand.h"

#include "ChassisProbe.h"
#include "Console.h"
#include "Session.h"
#include "TextTable.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

ExitCode ListCommand::run(Console &console, const QStringList &catalog, bool json)
{
    auto found = ChassisProbe::probe(catalog);
    if (found.empty()) {
        console.error(tr("Устройства не найдены"));
        return ExitCode::NotFound;
    }
    TextTable table(
        {tr("Порт"), tr("Модель"), tr("Серийный номер"), tr("Версия ПО"), tr("Имя устройства")});
    for (FoundChassis &chassis : found) {
        Session session(std::move(chassis));
        Device &device = session.device();
        const bool tarselX = device.model() == SearchDevice::TarselX;
        if (json) {
            console.printJson(QJsonDocument(session.identityJson()).toJson(QJsonDocument::Compact));
        } else {
            table.addRow({session.port(), device.modelName(), device.serialNumberText(),
                          tarselX ? device.firmwareVersionText() : QStringLiteral("-"),
                          device.name()});
        }
    }
    if (!json)
        for (const QString &line : table.lines())
            console.print(line);
    return ExitCode::Success;
}
