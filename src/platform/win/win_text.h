#pragma once
// UTF-8 at the edges of the Windows layer, UTF-16 inside it: every system call takes the wide form.

#include <string>
#include <string_view>

namespace tarnvale::win {

// Invalid input (a lone surrogate, a broken UTF-8 sequence) gives an empty result instead of a
// silently altered text.
std::wstring wideFromUtf8(std::string_view text);
std::string utf8FromWide(std::wstring_view text);

} // namespace tarnvale::win
