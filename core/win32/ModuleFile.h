// Where modules come from: a loaded module's file, however long its path, and the system folder.
#pragma once

#include <windows.h>

#include <string>

#include "core/win32/Win32Text.h"

namespace vorn::win32 {

// The full path of `module`'s file (nullptr: the running program). Empty when the system cannot
// give it; `failure`, when given, then says why.
std::wstring ModuleFileName(HMODULE module, LastError* failure = nullptr);

// The system folder (System32, or SysWOW64 for a 32-bit process on 64-bit Windows), or empty
// when the system does not give it.
std::wstring SystemFolder();

}  // namespace vorn::win32
