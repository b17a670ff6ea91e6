#include "VomarRView.h"

#include "VomarR.h"
#include "ui_VomarRView.h"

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
    // stored 0, shown as 1, is replaced by the first finished edit.
    if (!vomarR || ui->volume->value() == vomarR->volume())
        return;
    vomarR->setVolume(ui->volume->value());
    Q_EMIT settingsChanged();
}

void VomarRView::onRdsChanged(bool state)
{
    ui->rdsStatus->setText(state ? tr("Есть") : tr("Нет"));
}

void VomarRView::onStereoChanged(bool state)
{
    ui->stereoStatus->setText(state ? tr("Стерео") : tr("Моно"));
}
