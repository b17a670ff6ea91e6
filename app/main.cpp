#include "MainWindow.h"
#include "StartUp.h"

#include <QtWidgets/QApplication>

#include <memory>

int main(int argc, char *argv[])
{
    StartUp::beforeApplication();
    QApplication app(argc, argv);
    StartUp::setIdentity();

    auto window = std::make_unique<MainWindow>();
    window->show();
    const int exitCode = app.exec();
    window.reset();
    return exitCode;
}
