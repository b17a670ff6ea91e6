/*
 * Builds a fixed page from values copied at construction, so it needs nothing from the silent
 * device afterwards. The alarm lines serve twice: joined into the text shown, and reduced to the
 * flag that hasAlarms() returns. The button only emits closeRequested(); removing the tab and
 * deleting the page is left to the receiver.
 */
#include "LostChassisPage.h"

#include <QtCore/QVariant>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

LostChassisPage::LostChassisPage(const QString &model, const QString &serialNumber,
                                 const QString &title, const QDateTime &since,
                                 const QStringList &alarms, QWidget *parent)
    : QWidget(parent)
    , modelName(model)
    , serial(serialNumber)
    , chassisTitle(title)
    , lostAt(since)
    , alarmed(!alarms.isEmpty())
{
    // The main window's header reads this property from whichever page is current.
    setProperty("type", model);
    auto *layout = new QVBoxLayout(this);
    auto *heading
        = new QLabel(tr("Нет связи с устройством %1 с %2")
                         .arg(title, since.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"))));
    heading->setObjectName(QStringLiteral("lostHeading"));
    heading->setWordWrap(true);
    heading->setStyleSheet(QStringLiteral("QLabel { font-weight: bold; color: #CC0000; }"));
    layout->addWidget(heading);

    auto *state = new QLabel(
        alarms.isEmpty()
            ? tr("Последнее известное состояние: норма")
            : tr("Последнее известное состояние: авария\n%1").arg(alarms.join(QLatin1Char('\n'))));
    state->setObjectName(QStringLiteral("lostState"));
    state->setWordWrap(true);
    // Shown literally: taken for rich text, the joined lines would lose their breaks.
    state->setTextFormat(Qt::PlainText);
    layout->addWidget(state);

    auto *hint = new QLabel(tr("Программа продолжает искать устройство: когда оно ответит, "
                               "вкладка вернется к нему."));
    hint->setWordWrap(true);
    layout->addWidget(hint);

    // Never the keyboard's by itself: a page that appears must not take keys meant elsewhere.
    auto *close = new QPushButton(tr("Закрыть вкладку"));
    close->setObjectName(QStringLiteral("closeLostTabBtn"));
    close->setFocusPolicy(Qt::ClickFocus);
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &LostChassisPage::closeRequested);
    layout->addWidget(close, 0, Qt::AlignLeft);
    // Takes up the spare height, keeping the texts and the button together at the top.
    layout->addStretch(1);
}
