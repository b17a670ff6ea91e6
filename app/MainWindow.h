#pragma once

#include <QtWidgets/QWidget>
#include <memory>

namespace Ui {
class MainWindow;
}

class MainWindow : public QWidget
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

private:
    void onCurrentTabChanged(int index);
    void restoreGeometryFromSettings();
    void saveGeometryToSettings() const;

    std::unique_ptr<Ui::MainWindow> ui;
};
