#include "services/app_entry.h"

#include <QPointer>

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
    // The default account's background sign-in waits until the user's own stored sign-in has been tried.
    if (options.userStore)
        controller->expectStoredSignIn();
    // Before the screens load, so they open in the chosen language.
    controller->applyStartupPrefs();
    auto startServices = [observer = options.observer, store = options.userStore,
                          target = QPointer<TarnController>(controller.get())] {
        if (!target)
            return;
        auto step = [&observer](const char* name) {
            if (observer)
                observer(name);
        };
        step("initPlatformMode");
        target->initPlatformMode();
        step("startBackgroundServices");
        target->startBackgroundServices();
        // The user's own data is read in the background, like everything else here.
        if (store)
            target->useUserStore(store); // connects at start, if asked, once the data is read
        else
            target->connectAtStartIfAsked();
        step("trySyncFromServer");
        target->trySyncFromServer();
    };
    if (options.deferServices) {
        step("runUi");
        if (runUi)
            runUi(*controller);
        options.deferServices(std::move(startServices));
        return controller;
    }
    startServices();
    step("runUi");
    if (runUi)
        runUi(*controller);
    return controller;
}

} // namespace tarnvale
