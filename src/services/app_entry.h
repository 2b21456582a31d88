#pragma once
// The client's start-up sequence, shared by the desktop app module and the tests.

#include <functional>
#include <memory>

#include "services/controller/tarn_controller.h"
#include "services/store/user_store.h"

namespace tarnvale {

struct StartupOptions
{
    ControllerTimings timings;
    // Called with the name of each step as it runs ("controller", "initPlatformMode",
    // "startBackgroundServices", "trySyncFromServer", "runUi").
    std::function<void(const char* step)> observer;
    // Runs on the new controller before any of its services starts (the desktop host attaches its channel
    // here, so the first tray state reaches it).
    std::function<void(TarnController&)> configure;
    // Where the user's own data lives; none keeps it in memory (tests that do not ask for it).
    std::shared_ptr<UserStore> userStore;
    // When set, the UI comes first and TV detection, the background services and the sign-in start only
    // when this calls the function it is given: the app module does so after the window's first frame, so
    // no disk or network work stands between the start and the first screen.
    std::function<void(std::function<void()> startServices)> deferServices;
};

// Creates the controller, starts TV detection without waiting, starts the background services, starts the
// background sign-in without waiting, then hands the controller to runUi (which shows the first screen at
// once, with the built-in data). The caller has initialised the UI toolkit before.
std::unique_ptr<TarnController> startClient(const std::function<void(TarnController&)>& runUi,
                                            StartupOptions options = {});

} // namespace tarnvale
