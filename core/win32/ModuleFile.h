// The file a loaded module was loaded from, however long its path.
#pragma once

#include <windows.h>

#include <string>

#include "core/win32/Win32Text.h"

namespace vorn::win32 {

// The full path of `module`'s file (nullptr: the running program). Empty when the system cannot
// give it; `failure`, when given, then says why.
std::wstring ModuleFileName(HMODULE module, LastError* failure = nullptr);

}  // namespace vorn::win32
