#pragma once
// Stand-ins for the few POSIX calls that context_test.cpp and util_test.cpp
// make themselves, so that their engine tests build and run on Windows too.
// Given to those two files only (tests/CMakeLists.txt); the tests whose
// expectations are POSIX's are left out there by name.
#include <cstdlib>
#include <ctime>

// Read-only marks stop no one here: Windows ignores a folder's, and Wine run
// as root (as in CI) a file's too. The tests that rely on them skip, as for root.
inline int geteuid() { return 0; }
inline int setenv(const char* name, const char* value, int) { return _putenv_s(name, value); }
inline int unsetenv(const char* name) { return _putenv_s(name, ""); }
inline std::tm* localtime_r(const std::time_t* t, std::tm* local) {
  return localtime_s(local, t) == 0 ? local : nullptr;
}
// No locale is made by name: a test that wants one does without.
using locale_t = void*;
constexpr int LC_TIME_MASK = 0;
inline locale_t newlocale(int, const char*, locale_t) { return nullptr; }
