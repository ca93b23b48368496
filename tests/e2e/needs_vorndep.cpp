// The static import of vorndep.dll in a test build of the local archive library.
// That build loads only where the system's DLL search finds the dependency.
extern "C" __declspec(dllimport) int VornDepReady();

namespace {
// Called while the library is loaded; its value is never used.
[[maybe_unused]] const int kDependencyReady = VornDepReady();
}  // namespace
