#pragma once
// A minimal checker for the Windows layer's test programs, which run under Wine without Qt: each failed
// check prints where and what, and the program's exit status says whether any failed.

#include <cstdio>
#include <string>

namespace tarnvale::wintest {

inline int& passedCount()
{
    static int count = 0;
    return count;
}

inline int& failedCount()
{
    static int count = 0;
    return count;
}

inline bool check(bool ok, const char* what, const std::string& row, const char* file, int line)
{
    if (ok) {
        ++passedCount();
        return true;
    }
    ++failedCount();
    std::fprintf(stderr, "FAIL %s:%d%s%s: %s\n", file, line, row.empty() ? "" : " row ", row.c_str(), what);
    std::fflush(stderr);
    return false;
}

inline int finish(const char* program)
{
    std::printf("%s: %d passed, %d failed\n", program, passedCount(), failedCount());
    return failedCount() == 0 ? 0 : 1;
}

} // namespace tarnvale::wintest

#define TARN_CHECK(cond) ::tarnvale::wintest::check((cond), #cond, std::string(), __FILE__, __LINE__)
#define TARN_CHECK_ROW(row, cond) ::tarnvale::wintest::check((cond), #cond, (row), __FILE__, __LINE__)
