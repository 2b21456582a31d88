/*
 * Splits the process's command line and converts the arguments from UTF-16 to UTF-8.
 */
#include "win_command_line.h"

#include <windows.h>

#include <shellapi.h>

#include <cwchar>

std::string tarnUtf8FromWide(const wchar_t* text)
{
    if (!text)
        return {};
    const int length = static_cast<int>(wcsnlen(text, 32767));
    if (length == 0)
        return {};
    // This call only measures: with an explicit length no terminator is counted, so "é" gives 2.
    // An unpaired surrogate gives 0.
    const int bytes =
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, length, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0)
        return {};
    std::string result(static_cast<size_t>(bytes), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, length, result.data(), bytes, nullptr,
                            nullptr) != bytes)
        return {};
    return result;
}

std::vector<std::string> tarnCommandLineArguments()
{
    int count = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!argv)
        return {};
    std::vector<std::string> arguments;
    // Starts past the program name; a failed conversion still adds an empty string, so later
    // arguments keep their positions.
    for (int i = 1; i < count; ++i)
        arguments.push_back(tarnUtf8FromWide(argv[i]));
    LocalFree(argv);
    return arguments;
}
