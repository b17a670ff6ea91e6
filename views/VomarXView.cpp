#include "VomarXView.h"

#include "VomarX.h"
#include "ui_VomarXView.h"

VomarXView::VomarXView(VomarX *module, QWidget *parent)
    : ModuleView(module, parent)
    , ui(std::make_unique<Ui::VomarXView>())
    , vomarX(module)
{
    ui->setupUi(this);
    ui->frequency->setRange(48000 / 1000.0, 862000 / 1000.0);
    setupThresholdLevels();
    setup();
    // The entries stand in the order of the module's enumerations. Whatever the slots emit here
    // reaches nobody yet, and the module keeps its values.
    ui->soundStandart->setCurrentIndex(int(vomarX->soundStandart()));
    ui->videoStandart->setCurrentIndex(int(vomarX->videoStandart()));
}

VomarXView::~VomarXView() = default;

void VomarXView::on_soundStandart_currentIndexChanged(int value)
{
    if (!vomarX)
        return;
    vomarX->setSoundStandart(value != 0 ? VomarX::A2 : VomarX::NICAM);
    Q_EMIT settingsChanged();
}

void VomarXView::on_videoStandart_currentIndexChanged(int value)
{
    if (!vomarX)
        return;
    vomarX->setVideoStandart(value != 0 ? VomarX::BG : VomarX::DK);
    Q_EMIT settingsChanged();
}
