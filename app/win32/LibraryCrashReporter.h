// Last-chance handling of an exception raised inside a call into the archive client library.
#pragma once

namespace vorn::win32 {

// Installs, for the process, the handler of exceptions that nothing else handled: one raised
// while a library call is in progress shows the fetch procedure's crash report in the critical
// box and ends the process with the exception code as its exit code; any other is left to the
// system's default handling. Also keeps stack in reserve on the calling thread, so that the
// handler can still run after a stack overflow there.
void InstallLibraryCrashReporter();

}  // namespace vorn::win32
