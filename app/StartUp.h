#pragma once

// The steps of start-up that surround the creation of the application object.
namespace StartUp {

// Before the application object exists: the diagnostic message pattern and high-DPI scaling.
void beforeApplication();
// The application's version, name and display name.
void setIdentity();

} // namespace StartUp
