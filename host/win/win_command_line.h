#pragma once
// The program's arguments as the app module receives them.

#include <string>
#include <vector>

// The process's command line split by the shell's rules, without the program name, each argument in
// UTF-8. An argument that is not valid UTF-16 (or longer than 32767 units) becomes empty; when the line
// cannot be split the list is empty.
std::vector<std::string> tarnCommandLineArguments();

// The conversion used above, on its own.
std::string tarnUtf8FromWide(const wchar_t* text);
