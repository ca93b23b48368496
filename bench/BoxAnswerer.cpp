// Answers every "VornArchive" message box at once, so that timed runs wait for no one.
//
// Usage: box_answerer.exe
//
// Runs until it is ended. It installs answer_hook.dll (beside it) as a system-wide CBT hook, so
// that each box titled "VornArchive" is answered inside its own process the moment it activates
// (No when it has a No button, OK otherwise), with no polling and no cross-process wait. It
// prints "READY" once the hook is in.
#include <windows.h>

#include <iostream>
#include <string>

#include "core/win32/ModuleFile.h"

namespace {

std::wstring OwnFolder() {
    const std::wstring path = vorn::win32::ModuleFileName(nullptr);
    return path.substr(0, path.find_last_of(L"\\/") + 1);
}

}  // namespace

int main() {
    HMODULE module = LoadLibraryW((OwnFolder() + L"answer_hook.dll").c_str());
    if (module == nullptr) {
        std::cerr << "box_answerer: answer_hook.dll not found\n";
        return 1;
    }
    // NOLINTBEGIN(cppcoreguidelines-pro-type-reinterpret-cast): the export's known type
    auto proc = reinterpret_cast<HOOKPROC>(
        reinterpret_cast<void (*)()>(GetProcAddress(module, "VornBenchAnswerHook")));
    // NOLINTEND(cppcoreguidelines-pro-type-reinterpret-cast)
    HHOOK hook = proc == nullptr ? nullptr : SetWindowsHookExW(WH_CBT, proc, module, 0);
    if (hook == nullptr) {
        std::cerr << "box_answerer: the hook was refused (" << GetLastError() << ")\n";
        FreeLibrary(module);
        return 1;
    }
    std::cout << "READY" << std::endl;
    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        DispatchMessageW(&message);
    }
    UnhookWindowsHookEx(hook);
    FreeLibrary(module);
    return 0;
}
