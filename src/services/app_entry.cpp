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
    step("runUi");
    if (runUi)
        runUi(*controller);
    // After the first screen is set up: its data arrives a moment later and is read in the background.
    if (options.userStore)
        controller->useUserStore(options.userStore);
    return controller;
}

} // namespace tarnvale
