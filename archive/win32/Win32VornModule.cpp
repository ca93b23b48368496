// LoadLibraryW/GetProcAddress behind the portable loader's module interface.
#include "archive/win32/Win32VornModule.h"

#include <windows.h>

#include "core/win32/Handles.h"
#include "core/win32/Win32Text.h"

namespace vorn::win32 {
namespace {

static_assert(kErrorBadExeFormat == ERROR_BAD_EXE_FORMAT);
static_assert(kErrorExeMachineTypeMismatch == ERROR_EXE_MACHINE_TYPE_MISMATCH);

class Win32VornModule final : public VornModule {
public:
    bool Load(VornLoadFailure& why) override {
        if (module_) {
            return true;
        }
        module_.reset(LoadLibraryW(Widen(kLibraryFileName).c_str()));
        if (!module_) {
            // The system's own words only: the name it looked for is the library's, never a
            // value of the launch.
            const LastError error = TakeLastError();
            why = {error.code, error.text};
            return false;
        }
        return true;
    }

    VornAnyFn Find(const char* sName) override {
        if (!module_) {
            return nullptr;
        }
        // FARPROC to the generic function pointer type, converted back by the typed table.
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast)
        return reinterpret_cast<VornAnyFn>(GetProcAddress(module_.get(), sName));
    }

    [[nodiscard]] std::string ToAnsi(std::string_view sUtf8) const override {
        return Utf8ToAnsi(sUtf8);
    }
    [[nodiscard]] std::string FromAnsi(std::string_view sAnsi) const override {
        return AnsiToUtf8(sAnsi);
    }

private:
    UniqueModule module_;
};

}  // namespace

std::unique_ptr<VornModule> MakeWin32VornModule() { return std::make_unique<Win32VornModule>(); }

}  // namespace vorn::win32
