#pragma once

#include <QtCore/QCoreApplication>

// What the program tells the operator when a chassis answers a configuration change with anything
// but success. The window and the command-line tool say the same.
class ChassisAnswerTexts
{
    Q_DECLARE_TR_FUNCTIONS(ChassisAnswerTexts)
public:
    static QString title();
    // The chassis refused the new settings.
    static QString parametersRejected();
    // The chassis cannot store the configuration: its memory is damaged.
    static QString memoryCorrupted();
    // The chassis answered a store with a status that is neither stored nor refused.
    static QString unexpectedStoreStatus(int status);
    // The same for one module's settings.
    static QString unexpectedModuleSettingStatus(int status);
    // Added to the refusals in the window's boxes.
    static QString seeTheManual();
};
