// vorndep.dll, a DLL that a test build of the local archive library imports.
// A maker's client may import DLLs of its own; the end-to-end runs plant this one where the
// search may or may not find it.
#include <windows.h>

extern "C" __declspec(dllexport) int VornDepReady() { return 1; }
