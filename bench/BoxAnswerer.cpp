// Answers every "VornArchive" message box at once, so that timed runs wait for no one.
//
// Usage: box_answerer.exe [--poll-ms N]
//
// Runs until it is ended. Each box titled "VornArchive" gets No when it has a No button, OK
// otherwise. By default it installs answer_hook.dll (beside it) as a system-wide CBT hook: the
// box is answered inside its own process the moment it activates, with no polling and no
// cross-process wait. With --poll-ms it looks for boxes every N milliseconds instead and prints
// "ANSWERED <NO|OK>" per box. It prints "READY" once it answers.
#include <windows.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

#include "bench/BoxAnswer.h"
#include "core/ProductNames.h"
#include "core/win32/ModuleFile.h"

namespace {

std::wstring OwnFolder() {
    const std::wstring path = vorn::win32::ModuleFileName(nullptr);
    return path.substr(0, path.find_last_of(L"\\/") + 1);
}

void Ready() { std::cout << "READY" << std::endl; }

int RunHook() {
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
    Ready();
    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        DispatchMessageW(&message);
    }
    UnhookWindowsHookEx(hook);
    FreeLibrary(module);
    return 0;
}

int RunPolling(DWORD pollMs) {
    Ready();
    HWND last = nullptr;
    while (true) {
        HWND box = FindWindowW(L"#32770", vorn::kMessageTitleW);
        if (box != nullptr && box != last && IsWindowVisible(box) != FALSE) {
            last = box;
            const int id = vorn::bench::ClickAnswer(box);
            std::cout << "ANSWERED " << (id == IDNO ? "NO" : "OK") << std::endl;
        } else if (box == nullptr) {
            last = nullptr;
        }
        Sleep(pollMs);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 1) {
        return RunHook();
    }
    if (argc == 3 && std::string_view(argv[1]) == "--poll-ms") {
        return RunPolling(static_cast<DWORD>(std::strtoul(argv[2], nullptr, 10)));
    }
    std::cerr << "Usage: box_answerer.exe [--poll-ms N]\n";
    return 1;
}
