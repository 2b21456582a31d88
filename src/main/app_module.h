#pragma once
// Entry point of the app module: starts the client and shows the shell in a window its caller owns.

#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <thread>

#include "main/app_export.h"

class QQmlEngine;
class QQuickView;

namespace tarnvale {

class DesktopChannel;
class TarnController;
struct ControllerTimings;

struct AppLaunch
{
    // The program's arguments without the program name; "--deployment FILE" picks the settings file.
    QStringList arguments;
    // The host's end of the desktop channel; null when the module runs without a desktop host.
    std::shared_ptr<DesktopChannel> channel;
};

// The module's files live at the top of its resource folder; screens are looked up there by name.
TARN_APP_EXPORT QUrl shellUrl();
// qrc:/Tarnvale/<name>.qml, or an empty URL when this build has no such screen.
TARN_APP_EXPORT QUrl screenUrl(const QString& name);

// Starts what the first frame will wait for and needs no window: the system's font list is read on a
// thread of its own, and frames are set to follow their changes without the platform's idle pause. Make it
// once the application object exists and before the window is made, and keep it while the application object
// lives: it waits for its work when it goes, so that work never outlives the platform it reads from (a
// program that ends at once, such as a second start, ends cleanly).
class TARN_APP_EXPORT AppModulePreparation
{
public:
    AppModulePreparation();
    ~AppModulePreparation();
    AppModulePreparation(const AppModulePreparation&) = delete;
    AppModulePreparation& operator=(const AppModulePreparation&) = delete;

private:
    std::thread m_fonts;
};

// Lets `engine` import the module from the library's resources. tarnvale_app_main does it for its view.
TARN_APP_EXPORT void initialiseAppModule(QQmlEngine& engine);

// Reads the deployment settings the arguments name, starts the client (controller, background services,
// background sign-in) and shows TarnvaleApp in `view`, all before the first frame. The controller lives
// as long as the returned pointer; the view's QML engine must not outlive it.
TARN_APP_EXPORT std::unique_ptr<TarnController> tarnvale_app_main(QQuickView& view, const AppLaunch& launch);

} // namespace tarnvale
