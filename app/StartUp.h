#pragma once

// The steps of start-up that surround the creation of the application object.
namespace StartUp {

// Before the application object exists: the diagnostic message pattern and high-DPI scaling.
void beforeApplication();
// Before the application object exists: on X11 the program starts without an OpenGL integration,
// which it never draws with and which would map the whole GL stack into the process. Left alone
// when the user set QT_XCB_GL_INTEGRATION or chose a platform other than xcb.
void avoidUnusedOpenGl(int argc, char *argv[]);
// The application's version, name and display name.
void setIdentity();

} // namespace StartUp
