#pragma once

#include <QtCore/QStringList>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>

// Answers every message box that opens while it exists with its default button, and keeps the
// boxes' icons, titles and texts. For widget tests; needs Qt Widgets.
class MessageBoxes
{
public:
    struct Box
    {
        QMessageBox::Icon icon;
        QString title;
        QString text;
    };

    MessageBoxes()
    {
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                seen.append({box->icon(), box->windowTitle(), box->text()});
                box->done(QMessageBox::Ok);
            }
        });
        timer.start();
    }

    QList<Box> boxes() const { return seen; }
    QStringList texts() const
    {
        QStringList out;
        for (const Box &box : seen)
            out << box.text;
        return out;
    }

private:
    QTimer timer;
    QList<Box> seen;
};
