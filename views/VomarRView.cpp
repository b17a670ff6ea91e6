#include "VomarRView.h"

#include "VomarR.h"
#include "ui_VomarRView.h"

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QLineEdit>

VomarRView::VomarRView(VomarR *module, QWidget *parent)
    : ModuleView(module, parent)
    , ui(std::make_unique<Ui::VomarRView>())
    , vomarR(module)
{
    ui->setupUi(this);
    // The box covers both FM bands; the module refuses the gap between them.
    ui->frequency->setRange(62000 / 1000.0, 108000 / 1000.0);
    setupThresholdLevels();
    setup();

    // A stored volume of 0 shows as 1; the module keeps it until the operator finishes an edit.
    ui->volume->setRange(VomarR::MinVolume, VomarR::MaxVolume);
    ui->volume->setValue(vomarR->volume());
    shownVolume = ui->volume->value();
    connect(ui->volume->findChild<QLineEdit *>(), &QLineEdit::textEdited, this, [this] {
        volumeTyped = true;
        volumeDiscarded = false;
    });
    connect(ui->volume, QOverload<int>::of(&QSpinBox::valueChanged), this, [this](int value) {
        if (value == shownVolume)
            return;
        volumeTyped = true;
        volumeDiscarded = false;
    });
    connect(ui->volume, &QSpinBox::editingFinished, this, &VomarRView::onVolumeEditingFinished);

    onRdsChanged(vomarR->rds());
    connect(vomarR, &VomarR::rdsChanged, this, &VomarRView::onRdsChanged);
    onStereoChanged(vomarR->stereo());
    connect(vomarR, &VomarR::stereoChanged, this, &VomarRView::onStereoChanged);
}

VomarRView::~VomarRView() = default;

void VomarRView::onVolumeEditingFinished()
{
    // Leaving the box again (another tab, "Назад") sends nothing: one change, one exchange. A
    // stored 0, shown as 1, is replaced by the first finished edit, but not by the box left after
    // Escape took an edit back.
    volumeTyped = false;
    shownVolume = ui->volume->value();
    if (volumeDiscarded) {
        volumeDiscarded = false;
        return;
    }
    if (!vomarR || ui->volume->value() == vomarR->volume())
        return;
    vomarR->setVolume(ui->volume->value());
    Q_EMIT settingsChanged();
}

bool VomarRView::discardUnfinishedEdit()
{
    if (!volumeTyped)
        return ModuleView::discardUnfinishedEdit();
    {
        const QSignalBlocker blocker(ui->volume);
        ui->volume->setValue(shownVolume);
    }
    volumeTyped = false;
    volumeDiscarded = true;
    return true;
}

void VomarRView::onRdsChanged(bool state)
{
    ui->rdsStatus->setText(state ? tr("Есть") : tr("Нет"));
}

void VomarRView::onStereoChanged(bool state)
{
    ui->stereoStatus->setText(state ? tr("Стерео") : tr("Моно"));
}
