#include "ModuleView.h"

#include "Module.h"
#include "ModuleStatus.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QSignalBlocker>
#include <QtCore/QtMath>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

namespace {

const QString StyleSheet = QStringLiteral(
    "#scaleLevel, #moduleStatus, #signalLevel, #header, #moduleConfigHeader, #stereoStatus, "
    "#rdsStatus { color: #3A6AB4; font-weight: 900; font-size: 12pt; }\n"
    "#header, #moduleConfigHeader { font-size: 14pt; }\n"
    "#chassisLbl { color: #3A6AB4; font-weight: 900; font-size: 12pt; }");

double megahertz(quint32 kHz)
{
    return kHz / 1000.0;
}

} // namespace

ModuleView::ModuleView(Module *module, QWidget *parent)
    : QWidget(parent)
    , module(module)
{ }

// A box that holds the focus finishes its edit while the widget tree goes away (a page closed, a
// chassis lost during an edit). By then this object is no longer a module view: none of its
// reactions may run, nor send anything to the chassis.
ModuleView::~ModuleView()
{
    for (QObject *child : findChildren<QObject *>())
        child->disconnect(this);
}

void ModuleView::setChassis(const QString &title)
{
    auto *label = findChild<QLabel *>(QStringLiteral("chassisLbl"));
    if (!label) {
        auto *header = findChild<QHBoxLayout *>(QStringLiteral("headerLayout"));
        if (!header)
            return;
        label = new QLabel(this);
        label->setObjectName(QStringLiteral("chassisLbl"));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // A long name in a narrow page takes a second line rather than being cut.
        label->setWordWrap(true);
        header->addWidget(label, 1);
    }
    label->setText(title);
}

void ModuleView::setup()
{
    setStyleSheet(StyleSheet);

    findChild<QLabel *>(QStringLiteral("header"))
        ->setText(tr("Модуль %1, %2").arg(module->slot()).arg(module->name()));

    auto *scaleLevel = findChild<QLabel *>(QStringLiteral("scaleLevel"));
    auto *signalLevel = findChild<QLabel *>(QStringLiteral("signalLevel"));
    const auto showLevel = [this, scaleLevel, signalLevel] {
        scaleLevel->setText(signalLevelName(module->scaleLevel()));
        if (signalLevel)
            signalLevel->setText(tr("%1 дБмкВ").arg(module->signalLevel()));
    };
    showLevel();
    connect(module, &Module::signalLevelChanged, this, showLevel);

    auto *moduleStatus = findChild<QLabel *>(QStringLiteral("moduleStatus"));
    const auto showStatus
        = [this, moduleStatus] { moduleStatus->setText(statusName(module->status())); };
    showStatus();
    connect(module, &Module::errorsChanged, this, showStatus);

    connect(findChild<QPushButton *>(QStringLiteral("backBtn")), &QPushButton::clicked, this,
            &ModuleView::back);

    frequency = findChild<QDoubleSpinBox *>(QStringLiteral("frequency"));
    // With a decimal point in every language, as the configuration table, backups and tarselctl
    // write frequencies; a comma typed out of habit is taken as the point.
    frequency->setLocale(QLocale::c());
    frequency->installEventFilter(this);
    frequency->findChild<QLineEdit *>()->installEventFilter(this);
    frequencyRange = {frequency->minimum(), frequency->maximum()};
    showFrequency();
    // Only the operator's own typing or stepping makes the box's value a choice.
    connect(frequency->findChild<QLineEdit *>(), &QLineEdit::textEdited, this,
            [this] { frequencyChosen = true; });
    // Enter announces the value again even when nothing was typed; only a different one counts.
    connect(frequency, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            [this](double value) { frequencyChosen = frequencyChosen || value != shownFrequency; });
    connect(frequency, &QDoubleSpinBox::editingFinished, this,
            &ModuleView::onFrequencyEditingfinished);
    connect(module, &Module::frequencyChanged, this, &ModuleView::showFrequency);

    channel = findChild<QComboBox *>(QStringLiteral("channel"));
    if (channel) {
        // Editable with a read-only line: the box can show a name between two channels ("6+"),
        // which is no entry, while the operator can only pick entries.
        channel->addItems(module->channels());
        channel->setInsertPolicy(QComboBox::NoInsert);
        showChannel(module->channel());
        channel->lineEdit()->setReadOnly(true);
        // Every choice from the list counts, also of the entry that happens to be current.
        connect(channel, QOverload<int>::of(&QComboBox::activated), this,
                [this](int index) { onChannelCurrentindexchanged(channel->itemText(index)); });
        connect(module, &Module::channelChanged, this, &ModuleView::showChannel);
    }

    diagnostic = findChild<QComboBox *>(QStringLiteral("diagnostic"));
    diagnostic->addItem(tr("Включена"), true);
    diagnostic->addItem(tr("Выключена"), false);
    diagnostic->setCurrentIndex(diagnostic->findData(module->diagnostic()));
    connect(diagnostic, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ModuleView::onDiagnosticCurrentindexchanged);

    thresholdLevel = findChild<QComboBox *>(QStringLiteral("thresholdLevel"));
    thresholdLevel->setCurrentIndex(thresholdLevel->findData(module->thresholdLevel()));
    connect(thresholdLevel, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ModuleView::onThresholdlevelCurrentindexchanged);
}

void ModuleView::setupThresholdLevels()
{
    auto *box = findChild<QComboBox *>(QStringLiteral("thresholdLevel"));
    for (int i : module->thresholdLevelChoices())
        box->addItem(tr("%1 / %2 дБмкВ").arg(i).arg(module->thresholdLevelDb(i)), i);
}

void ModuleView::onFrequencyEditingfinished()
{
    // Leaving the box, or pressing Enter in it, without typing or stepping chooses nothing: the
    // module keeps its frequency, also one the box could not have been given by the operator.
    if (!module || !frequencyChosen)
        return;
    frequencyChosen = false;
    const auto kHz = quint32(qRound64(frequency->value() * 1000));
    if (module->setFrequency(kHz)) {
        Q_EMIT settingsChanged();
        return;
    }
    {
        // The box loses the focus to the message box, which would finish the edit again.
        const QSignalBlocker blocker(frequency);
        QMessageBox::warning(this, QString(), tr("Частота введена неверно"));
    }
    showFrequency();
}

void ModuleView::showFrequency()
{
    // The module's own frequency, exactly, also where the chassis reports one off the 10 kHz
    // grid or outside the range an operator may choose: clamped or rounded by the box, it would
    // become a retune once the box is left. The range widens to take it and narrows again once
    // the module is back inside.
    const quint32 kHz = module->frequency();
    const double mhz = megahertz(kHz);
    const QSignalBlocker blocker(frequency);
    frequency->setDecimals(kHz % 10 ? 3 : 2);
    frequency->setRange(qMin(frequencyRange.first, mhz), qMax(frequencyRange.second, mhz));
    frequency->setValue(mhz);
    shownFrequency = frequency->value();
    frequencyChosen = false;
}

void ModuleView::onDiagnosticCurrentindexchanged(int value)
{
    if (!module)
        return;
    module->setDiagnostic(diagnostic->itemData(value).toBool());
    Q_EMIT settingsChanged();
}

void ModuleView::onChannelCurrentindexchanged(const QString &value)
{
    if (!module)
        return;
    module->setChannel(value);
    Q_EMIT settingsChanged();
}

void ModuleView::onThresholdlevelCurrentindexchanged(int value)
{
    if (!module || value < 0)
        return;
    module->setThresholdLevel(thresholdLevel->itemData(value).toInt());
    Q_EMIT thresholdLevelChanged();
}

void ModuleView::mousePressEvent(QMouseEvent *event)
{
    // A click outside the input fields finishes a frequency or volume being typed.
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    QWidget::mousePressEvent(event);
}

void ModuleView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        // Going back hides the page, which finishes the field's edit: a value the operator meant
        // to abandon would reach the chassis.
        if (!discardUnfinishedEdit())
            Q_EMIT back();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool ModuleView::discardUnfinishedEdit()
{
    if (!frequency || !frequencyChosen)
        return false;
    if (module)
        showFrequency();
    frequencyChosen = false;
    return true;
}

bool ModuleView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && frequency
        && (watched == frequency || watched == frequency->findChild<QLineEdit *>())) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->text() == QLatin1String(",")) {
            QKeyEvent point(QEvent::KeyPress, Qt::Key_Period, key->modifiers(),
                            QStringLiteral("."));
            QCoreApplication::sendEvent(watched, &point);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ModuleView::showChannel(const QString &name)
{
    // The current entry follows the module, so that the arrow keys step from the channel shown; a
    // name between two channels ("6+") is shown as text over the entry of its channel.
    int index = channel->findText(name);
    if (index < 0 && (name.endsWith(QLatin1Char('+')) || name.endsWith(QLatin1Char('-'))))
        index = channel->findText(name.chopped(1));
    if (index >= 0)
        channel->setCurrentIndex(index);
    channel->setCurrentText(name);
}
