// Test helper: answers message boxes of any process, reporting what each box said.
//
// Usage: msgbox_answer.exe [--timeout-ms N] [--title T] BUTTON...
//
// For each BUTTON (OK, YES, NO, CANCEL, ABORT, RETRY, IGNORE; any letter case), in order, waits
// up to N milliseconds (default 15000) for a visible top-level dialog of class "#32770" whose
// title is exactly T (default "VornArchive"), reports it on stdout, presses BUTTON by sending
// BM_CLICK to the button with that id (IDOK, IDYES, ...), and waits for the box to go away.
//
// Output, per box, four lines ending in LF, UTF-8, written as each box is answered:
//
//   TITLE: <the dialog's title>
//   PROMPT: <the prompt, escaped: \ as \\, CR as \r, LF as \n, TAB as \t>
//   BUTTONS: <the visible buttons, by increasing id, upper case, one space apart, e.g. YES NO>
//   ICON: <yes when the box shows an icon, no otherwise>
//
// then, once the button was pressed, "PRESSED: <BUTTON>". The prompt is the text of the static
// control with id 0xFFFF, or else the texts of the dialog's static controls joined by LF.
//
// Exit status: 0 when every box was answered; 1 for a usage error; 2 when no box came within
// the timeout; 3 when a box lacks the requested button (it is then left open); 4 when a pressed
// box did not go away within the timeout. Diagnostics go to stderr.
#include <windows.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "core/ProductNames.h"
#include "tools/MessageBoxProbe.h"

namespace vorn::test {
namespace {

constexpr DWORD kPollMs = 25;

HWND FindBox(const std::wstring& title, HWND skip) {
    for (HWND box = FindWindowExW(nullptr, nullptr, L"#32770", title.c_str()); box != nullptr;
         box = FindWindowExW(nullptr, box, L"#32770", title.c_str())) {
        if (box != skip && IsWindowVisible(box) != 0) {
            return box;
        }
    }
    return nullptr;
}

bool Gone(HWND box) { return IsWindow(box) == 0 || IsWindowVisible(box) == 0; }

struct Options {
    DWORD timeoutMs = 15000;
    std::wstring title = vorn::kMessageTitleW;
    std::vector<int> answers;
    std::vector<std::wstring> answerNames;
};

std::optional<Options> ParseArguments(int argc, wchar_t** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::wstring arg = argv[i];
        if (arg == L"--timeout-ms" && i + 1 < argc) {
            options.timeoutMs = static_cast<DWORD>(std::wcstoul(argv[++i], nullptr, 10));
        } else if (arg == L"--title" && i + 1 < argc) {
            options.title = argv[++i];
        } else if (const auto id = ButtonId(arg); id) {
            options.answers.push_back(*id);
            options.answerNames.push_back(ButtonLabel(*id));
        } else {
            Complain(L"unknown argument: " + arg);
            return std::nullopt;
        }
    }
    if (options.answers.empty()) {
        Complain(L"usage: msgbox_answer.exe [--timeout-ms N] [--title T] BUTTON...");
        return std::nullopt;
    }
    return options;
}

int Answer(const Options& options) {
    HWND previous = nullptr;
    for (std::size_t n = 0; n < options.answers.size(); ++n) {
        const int wanted = options.answers[n];
        HWND box = nullptr;
        const ULONGLONG deadline = GetTickCount64() + options.timeoutMs;
        // A pressed box may linger a moment; never take it for the next one.
        while ((box = FindBox(options.title, previous)) == nullptr) {
            if (GetTickCount64() >= deadline) {
                Complain(L"no box titled \"" + options.title + L"\" within " +
                         std::to_wstring(options.timeoutMs) + L" ms (box " +
                         std::to_wstring(n + 1) + L")");
                return 2;
            }
            Sleep(kPollMs);
        }
        const BoxContents contents = ReadBox(box);
        SayBox(box, contents);
        HWND button = GetDlgItem(box, wanted);
        if (button == nullptr || IsWindowVisible(button) == 0) {
            Complain(L"the box has no " + options.answerNames[n] + L" button");
            return 3;
        }
        Click(button);
        const ULONGLONG closeDeadline = GetTickCount64() + options.timeoutMs;
        while (!Gone(box)) {
            if (GetTickCount64() >= closeDeadline) {
                Complain(L"the box stayed open after " + options.answerNames[n]);
                return 4;
            }
            Sleep(kPollMs);
        }
        Say(L"PRESSED: " + options.answerNames[n]);
        previous = box;
    }
    return 0;
}

}  // namespace
}  // namespace vorn::test

int wmain(int argc, wchar_t** argv) {
    const std::optional<vorn::test::Options> options = vorn::test::ParseArguments(argc, argv);
    if (!options) {
        return 1;
    }
    return vorn::test::Answer(*options);
}
