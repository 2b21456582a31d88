/*
 * Turns off Windows execution-speed throttling for this process.
 */
#include "win_power.h"

#include <windows.h>

bool tarnDisableExecutionSpeedThrottling()
{
    PROCESS_POWER_THROTTLING_STATE state{};
    state.Version = PROCESS_POWER_THROTTLING_CURRENT_VERSION;
    state.ControlMask = PROCESS_POWER_THROTTLING_EXECUTION_SPEED;
    // Set in ControlMask but clear here means off; both clear would let Windows decide.
    state.StateMask = 0;
    return SetProcessInformation(GetCurrentProcess(), ProcessPowerThrottling, &state, sizeof(state)) != 0;
}
