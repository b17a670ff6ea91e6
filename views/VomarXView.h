#pragma once

#include "ModuleView.h"

#include <memory>

class VomarX;

namespace Ui {
class VomarXView;
}

// The page of a Vomar-X: besides the common settings its sound and video standards.
class VomarXView : public ModuleView
{
    Q_OBJECT
public:
    VomarXView(VomarX *module, QWidget *parent = nullptr);
    ~VomarXView() override;

private Q_SLOTS:
    void on_soundStandart_currentIndexChanged(int value);
    void on_videoStandart_currentIndexChanged(int value);

private:
    std::unique_ptr<Ui::VomarXView> ui;
    QPointer<VomarX> vomarX;
};
