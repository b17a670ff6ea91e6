#include "VomarView.h"

#include "Vomar.h"
#include "ui_VomarView.h"

VomarView::VomarView(Vomar *module, QWidget *parent)
    : ModuleView(module, parent)
    , ui(std::make_unique<Ui::VomarView>())
    , vomar(module)
{
    ui->setupUi(this);
    // A Tarsel keeps no threshold for its modules.
    const bool tarselX = vomar->deviceModel() == SearchDevice::TarselX;
    ui->thresholdLevel->setVisible(tarselX);
    ui->moduleThresholdLevelLabel->setVisible(tarselX);
    ui->frequency->setRange(48000 / 1000.0, 862000 / 1000.0);
    // The threshold steps of a Vomar's four-step level indication.
    for (int level : vomar->thresholdLevelChoices())
        ui->thresholdLevel->addItem(QString::number(level), level);
    setup();
}

VomarView::~VomarView() = default;
