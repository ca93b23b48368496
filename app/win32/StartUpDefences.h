// The process-wide defences WinMain takes before anything else: heap, DLL search, program search.
#pragma once

namespace vorn::win32 {

// Heap corruption ends the process (the default only for 64-bit processes); the DLL search
// (the client library, its dependencies and its own later loads, and the viewer's, which
// inherits it) and the search for a program started by a bare name both leave the current
// folder out, keeping the program's folder, the system folders and PATH.
void TakeStartUpDefences();

}  // namespace vorn::win32
