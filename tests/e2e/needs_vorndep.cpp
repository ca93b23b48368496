// Linked into a test build of the local archive library: a static import of vorndep.dll, so that
// the library loads only where the system's DLL search finds that dependency.
extern "C" __declspec(dllimport) int VornDepReady();

namespace {
// Called while the library is loaded; its value is never used.
[[maybe_unused]] const int kDependencyReady = VornDepReady();
}  // namespace
