/*
 * Shows one device as a name line, a status badge and a column of widgets per slot, found in the
 * form by numbered names. Construction fills the slots from the device's modules, connects to the
 * device's signals and then measures the three forms. After that, a module's state change is
 * stored as its slot's alarm text, from which the number's colour, the tooltips and the badge are
 * derived. Once the connection is reported lost, that alarm state and the badge are frozen.
 * Changes of form or of contents refit the widget to its size hint, and the remembered hint
 * decides whether a later layout request is announced to the outside.
 */
#include "MiniView.h"

#include "Device.h"
#include "Module.h"
#include "ModuleStatus.h"
#include "Scale.h"
#include "ui_MiniView.h"

#include <QtCore/QDateTime>
#include <QtCore/QEvent>
#include <QtWidgets/QButtonGroup>

namespace {

// Builds the object name of a slot's widget, so "scale" and 3 give "scale_3". The form has to hold
// such a widget for each prefix and slot used here, because the lookups use their result
// unchecked.
QString slotWidget(const char *prefix, int slot)
{
    return QStringLiteral("%1_%2").arg(QLatin1String(prefix)).arg(slot);
}

} // namespace

MiniView::MiniView(Device *device)
    : ui(std::make_unique<Ui::MiniView>())
{
    ui->setupUi(this);
    group = new QButtonGroup(this);

    // Kept as a member because setForm() shows the dBuV row again on return to the full form and
    // must not do so for a Tarsel.
    showDb = device->model() != SearchDevice::Tarsel;
    ui->dbmvHeader->setVisible(showDb);
    for (int slot = 0; slot < Device::ModuleCount; ++slot) {
        auto *control = findChild<QAbstractButton *>(slotWidget("control", slot));
        auto *dbmv = findChild<QLabel *>(slotWidget("dbmv", slot));
        dbmv->setVisible(showDb);
        // The slot number becomes the button's id, which lets a click and a reported control
        // module be matched to a slot without a lookup table.
        group->addButton(control, slot);
        onModuleReplaced(device->module(slot));
    }
    onErrorsChanged(device->hasErrors());
    showName(device->name());
    ui->deviceNameLbl->installEventFilter(this);

    connect(device, &Device::nameChanged, this, &MiniView::showName);
    connect(device, &Device::moduleReplaced, this, &MiniView::onModuleReplaced);
    connect(device, &Device::controlModuleChanged, this, &MiniView::onControlModuleChanged);
    connect(device, &Device::errorsChanged, this, &MiniView::onErrorsChanged);
    // idClicked comes from a click and not from setChecked(), so a selection reported by the
    // device is not sent back as a new request.
    connect(group, &QButtonGroup::idClicked, this, &MiniView::onCurrentButtonChanged);
    adjustSize();
    // Full comes last for two reasons: the view starts as Full, so asking for it first would
    // return early, before the measures are applied, and ending with it leaves the finished view
    // in that form.
    for (Form form : {Form::Tight, Form::Compact, Form::Full}) {
        setForm(form);
        formHeights[int(form)] = sizeHint().height();
    }
}

// Defined here, where ui_MiniView.h makes Ui::MiniView a complete type; the unique_ptr could not
// delete it from the header's forward declaration.
MiniView::~MiniView() = default;

void MiniView::setForm(Form form)
{
    if (form == shownForm)
        return;
    // Set before the loop, since slotTip() reads it to decide whether a tooltip has to name the
    // slot.
    shownForm = form;
    const bool on = form != Form::Full;
    const bool numbers = form != Form::Tight;
    for (int slot = 0; slot < Device::ModuleCount; ++slot) {
        auto *scale = findChild<Scale *>(slotWidget("scale", slot));
        scale->setMinimumSize(on ? 22 : 30, on ? 22 : 127);
        findChild<QLabel *>(slotWidget("dbmv", slot))->setVisible(showDb && !on);
        findChild<QLabel *>(slotWidget("number", slot))->setVisible(numbers);
        const QString tip = slotTip(slot);
        scale->setToolTip(tip);
        findChild<QWidget *>(slotWidget("control", slot))->setToolTip(tip);
    }
    ui->numbersHeader->setVisible(numbers);
    ui->dbmvHeader->setVisible(showDb && !on);
    ui->line_5->setVisible(!on);
    ui->line_6->setVisible(!on);
    ui->gridLayout_3->setVerticalSpacing(on ? 0 : 6);
    ui->gridLayout_3->setHorizontalSpacing(on ? 4 : 6);
    // A spacing of -1 hands the choice back to the parent layout or the style.
    ui->verticalLayout_3->setSpacing(on ? 0 : -1);
    ui->deviceStatus->setLineWidth(on ? 2 : 5);
    ui->deviceStatus->setMargin(on ? 0 : 5);
    // The height follows the font: with a font 15 pixels high the thin badge may take 21.
    // QWIDGETSIZE_MAX lifts the limit again.
    ui->deviceStatus->setMaximumHeight(on ? ui->deviceStatus->fontMetrics().height() + 6
                                          : QWIDGETSIZE_MAX);
    ui->deviceNameLbl->setMaximumHeight(on ? ui->deviceNameLbl->fontMetrics().height() + 2
                                           : QWIDGETSIZE_MAX);
    // Nested layouts keep their measures until told: the header row holds the badge.
    ui->horizontalLayout_3->invalidate();
    ui->gridLayout_3->invalidate();
    ui->verticalLayout_3->invalidate();
    fitToHint();
}

// Remembers the hint and not the resulting size, as event() compares hints. A layout request that
// follows a change of form finds the same hint and so emits no resized().
void MiniView::fitToHint()
{
    adjustSize();
    fittedHint = sizeHint();
}

void MiniView::setSimulated(bool on)
{
    // The name is stored without its decorations and composed anew each time, so repeated calls do
    // not pile up suffixes or markers.
    simulated = on;
    showName(name);
}

void MiniView::setTitleMarker(const QString &newMarker, const QString &explanation)
{
    marker = newMarker;
    markerExplanation = explanation;
    showName(name);
}

void MiniView::showName(const QString &deviceName)
{
    name = deviceName;
    fitName();
}

bool MiniView::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    // A child's new measures reach the view as a layout request. Nothing else sizes a tab's button
    // again, so without this the layout would squeeze the headers by what the new text needs.
    // Only a new hint counts: the size a layout with a wrapping label settles on may differ from
    // the hint, and measuring the tab again would post the next request.
    if (event->type() == QEvent::LayoutRequest && sizeHint() != fittedHint) {
        // Fitted before the signal, so a receiver that measures the view gets the new size, and
        // the next request with this hint ends here.
        fitToHint();
        Q_EMIT resized();
    }
    return handled;
}

bool MiniView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->deviceNameLbl
        && (event->type() == QEvent::Resize || event->type() == QEvent::Show
            || event->type() == QEvent::FontChange))
        fitName();
    return QWidget::eventFilter(watched, event);
}

// Cuts only the name; the marker and the simulation suffix keep their full width. With 200 pixels
// of contents, a margin of 5, a prefix of 12 and a suffix of 70, the name gets 200 - 10 - 12 - 70
// = 108. A negative remainder counts as 0.
void MiniView::fitName()
{
    QLabel *label = ui->deviceNameLbl;
    const QString prefix = marker.isEmpty() ? QString() : marker + QLatin1Char(' ');
    const QString suffix = simulated ? QLatin1Char(' ') + tr("(симуляция)") : QString();
    QString shown = name;
    // Until it is shown the label has no width of its own yet.
    if (label->isVisible()) {
        // Applies the style's font first, otherwise the text could be measured in another one.
        label->ensurePolished();
        const QFontMetrics metrics = label->fontMetrics();
        const int room = label->contentsRect().width() - 2 * label->margin()
            - metrics.horizontalAdvance(prefix) - metrics.horizontalAdvance(suffix);
        shown = metrics.elidedText(name, Qt::ElideRight, qMax(room, 0));
    }
    label->setText(prefix + shown + suffix);
    QStringList tip;
    if (shown != name)
        tip << name;
    if (!markerExplanation.isEmpty())
        tip << markerExplanation;
    label->setToolTip(tip.join(QLatin1Char('\n')));
}

void MiniView::onCurrentButtonChanged(int id)
{
    Q_EMIT controlModuleChanged(id);
}

// Serves both the first fill and later replacements. Whether the module has a signal level is read
// once and captured by the connection, so a module without one keeps its "-" while its scale still
// moves.
void MiniView::onModuleReplaced(Module *module)
{
    const int slot = module->slot();
    auto *control = findChild<QAbstractButton *>(slotWidget("control", slot));
    auto *scale = findChild<Scale *>(slotWidget("scale", slot));
    auto *dbmv = findChild<QLabel *>(slotWidget("dbmv", slot));
    const bool stub = module->isStub();
    const bool hasDb = module->hasSignalLevel();

    if (!hasDb)
        dbmv->setText(QStringLiteral("-"));
    control->setEnabled(!stub);
    scale->setEmpty(stub);
    scale->setSignalLevel(module->scaleLevel());
    if (hasDb)
        dbmv->setText(QString::number(module->signalLevel()));

    // On the first call the stored connection is still empty, and disconnecting it does nothing.
    disconnect(levelConnections[size_t(slot)]);
    levelConnections[size_t(slot)] = connect(module, &Module::signalLevelChanged, this,
                                             [scale, dbmv, hasDb](int scaleLevel, int signalLevel) {
                                                 scale->setSignalLevel(scaleLevel);
                                                 if (hasDb)
                                                     dbmv->setText(QString::number(signalLevel));
                                             });
    disconnect(stateConnections[size_t(slot)]);
    stateConnections[size_t(slot)]
        = connect(module, &Module::errorsChanged, this, [this, module] { showSlotState(module); });
    showSlotState(module);
}

void MiniView::showSlotState(const Module *module)
{
    const int slot = module->slot();
    // Returning when lost keeps the alarms as last seen, even if a module still reports a change.
    if (slot < 0 || slot >= int(alarms.size()) || lost)
        return;
    const ModuleStatus status = module->status();
    alarms[size_t(slot)] = status ? statusName(status) : QString();
    auto *number = findChild<QLabel *>(slotWidget("number", slot));
    const bool alarmed = !alarms[size_t(slot)].isEmpty();
    number->setStyleSheet(alarmed ? QStringLiteral("QLabel { background-color: #CC0000; color: "
                                                   "white; font-weight: bold; }")
                                  : QString());
    number->setProperty("alarm", alarmed);
    number->setToolTip(alarmed ? slotTip(slot) : QString());
    findChild<Scale *>(slotWidget("scale", slot))->setToolTip(slotTip(slot));
    showBadge();
}

// An alarm text wins in every form. Otherwise slot 4 gives "Слот 4" in the tight form and an empty
// tooltip in the others.
QString MiniView::slotTip(int slot) const
{
    if (!alarms[size_t(slot)].isEmpty())
        return tr("Слот %1: %2").arg(slot).arg(alarms[size_t(slot)]);
    // Without the row of numbers the column's tooltip names its slot.
    return shownForm == Form::Tight ? tr("Слот %1").arg(slot) : QString();
}

void MiniView::onControlModuleChanged(int slot)
{
    // A slot number without a button yields null and leaves the selection as it was.
    if (QAbstractButton *button = group->button(slot))
        button->setChecked(true);
}

void MiniView::setLost(const QDateTime &since)
{
    // Nothing in this class clears the flag; from here on showBadge() returns at once, so the text
    // set below stays.
    lost = true;
    for (QAbstractButton *button : group->buttons())
        button->setEnabled(false);
    ui->deviceStatus->setText(tr("Нет связи с %1").arg(since.toString(QStringLiteral("HH:mm"))));
    ui->deviceStatus->setToolTip(tr("Нет связи с устройством с %1")
                                     .arg(since.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"))));
    ui->deviceStatus->setStyleSheet(QStringLiteral("QLabel { background-color: #707070; }"));
}

void MiniView::onErrorsChanged(bool isError)
{
    deviceInError = isError;
    showBadge();
}

void MiniView::showBadge()
{
    if (lost)
        return;
    QStringList slotNumbers;
    QStringList lines;
    for (int slot = 0; slot < int(alarms.size()); ++slot) {
        if (alarms[size_t(slot)].isEmpty())
            continue;
        slotNumbers << QString::number(slot);
        lines << tr("Слот %1: %2").arg(slot).arg(alarms[size_t(slot)]);
    }
    // Either source is enough: the device may report an error while no slot has an alarm text, and
    // the badge then reads "Авария" without numbers.
    const bool isError = deviceInError || !slotNumbers.isEmpty();
    // A few slots by number; more than that by count, so the badge stays short.
    constexpr int NamedSlots = 3;
    // Alarms in slots 2 and 9 give "Авария: 2, 9"; in 0, 2, 3 and 9 they give "Авария: 0, 2, 3…",
    // while the tooltip lists all four with their states.
    QString text = tr("Норма");
    if (isError && slotNumbers.isEmpty())
        text = tr("Авария");
    else if (isError && slotNumbers.size() <= NamedSlots)
        text = tr("Авария: %1").arg(slotNumbers.join(QStringLiteral(", ")));
    else if (isError)
        text = tr("Авария: %1…").arg(slotNumbers.mid(0, NamedSlots).join(QStringLiteral(", ")));
    ui->deviceStatus->setText(text);
    ui->deviceStatus->setToolTip(lines.join(QLatin1Char('\n')));
    ui->deviceStatus->setStyleSheet(
        QStringLiteral("QLabel { background-color: %1; }")
            .arg(isError ? QStringLiteral("#CC0000") : QStringLiteral("#09A504")));
}
