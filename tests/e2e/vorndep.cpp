// A dependency of a test build of the local archive library: a DLL it imports, as a maker's
// client may import DLLs of its own; the end-to-end runs plant it where it may or may not be found.
#include <windows.h>

extern "C" __declspec(dllexport) int VornDepReady() { return 1; }
