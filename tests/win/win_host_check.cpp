// Links the Windows-only host pieces into one program, so the cross-compile check also proves that
// every system call they use resolves against the libraries the host links.

#include <cstdio>

#include "win_com.h"
#include "win_command_line.h"
#include "win_console.h"
#include "win_icon.h"
#include "win_power.h"
#include "win_title_bar.h"

int main()
{
    const bool console = tarnAttachConsole();
    TarnComApartment com;
    const bool throttling = tarnDisableExecutionSpeedThrottling();
    const bool titleBar = tarnApplyTitleBarTheme(nullptr);
    const auto arguments = tarnCommandLineArguments();
    const std::string sample = tarnUtf8FromWide(L"\u8fde\u63a5");
    void* icon = tarnLoadProgramIcon(32);
    tarnFreeIcon(icon);
    void* schemeWindow = tarnColorSchemeChangedWindow(nullptr);
    std::printf(
        "console=%d com=%d throttling=%d titlebar=%d args=%zu sample=%zu message=%u icon=%d scheme=%d\n",
        console, com.initialised(), throttling, titleBar, arguments.size(), sample.size(),
        tarnColorSchemeChangedMessage(), icon != nullptr, schemeWindow != nullptr);
    return sample.size() == 6 ? 0 : 1;
}
