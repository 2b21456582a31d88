#pragma once
// Keeps Windows from slowing the process down while its window is in the background: the tunnel's
// timers and traffic stream must keep their pace.

// False when the system does not offer the setting (before Windows 10 1709).
bool tarnDisableExecutionSpeedThrottling();
