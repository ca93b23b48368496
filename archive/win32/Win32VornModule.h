// The archive client library as the Win32 loader finds it: LoadLibraryW and GetProcAddress.
#pragma once

#include <memory>

#include "archive/VornLibrary.h"

namespace vorn::win32 {

// Loads vorndmsclntlib.dll through the standard DLL search at the first Load, again at the next
// Load after a failure; texts cross in the system's ANSI code page.
std::unique_ptr<VornModule> MakeWin32VornModule();

}  // namespace vorn::win32
