#include "services/app_entry.h"

namespace tarnvale {

std::unique_ptr<TarnController> startClient(const std::function<void(TarnController&)>& runUi,
                                            StartupOptions options)
{
    auto step = [&](const char* name) {
        if (options.observer)
            options.observer(name);
    };
    step("controller");
    auto controller = std::make_unique<TarnController>(options.timings);
    if (options.configure)
        options.configure(*controller);
    step("initPlatformMode");
    controller->initPlatformMode();
    step("startBackgroundServices");
    controller->startBackgroundServices();
    step("trySyncFromServer");
    controller->trySyncFromServer();
    // Before the screens load, so they open in the chosen language.
    controller->applyStartupPrefs();
    step("runUi");
    if (runUi)
        runUi(*controller);
    return controller;
}

} // namespace tarnvale
