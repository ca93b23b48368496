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

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kPromptId = 0xFFFF;
constexpr UINT kMessageTimeoutMs = 5000;
constexpr DWORD kPollMs = 25;

struct ButtonName {
    int id;
    const wchar_t* name;
};

constexpr ButtonName kButtons[] = {{IDOK, L"OK"},
                                   {IDCANCEL, L"CANCEL"},
                                   {IDABORT, L"ABORT"},
                                   {IDRETRY, L"RETRY"},
                                   {IDIGNORE, L"IGNORE"},
                                   {IDYES, L"YES"},
                                   {IDNO, L"NO"},
                                   {IDCLOSE, L"CLOSE"},
                                   {IDHELP, L"HELP"},
                                   {IDTRYAGAIN, L"TRYAGAIN"},
                                   {IDCONTINUE, L"CONTINUE"}};

std::optional<int> ButtonId(std::wstring name) {
    std::transform(name.begin(), name.end(), name.begin(),
                   [](wchar_t c) { return static_cast<wchar_t>(std::towupper(c)); });
    for (const auto& button : kButtons) {
        if (name == button.name) {
            return button.id;
        }
    }
    return std::nullopt;
}

std::wstring ButtonLabel(int id) {
    for (const auto& button : kButtons) {
        if (button.id == id) {
            return button.name;
        }
    }
    return L"ID" + std::to_wstring(id);
}

std::string ToUtf8(const std::wstring& text) {
    if (text.empty()) {
        return {};
    }
    const int length = static_cast<int>(text.size());
    const int needed =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(needed), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), length, out.data(), needed, nullptr, nullptr);
    return out;
}

// Raw bytes, unbuffered: a script reading the pipe sees each box as soon as it is answered.
void Write(DWORD which, const std::string& text) {
    const HANDLE out = GetStdHandle(which);
    DWORD written = 0;
    if (out != nullptr && out != INVALID_HANDLE_VALUE) {
        WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    }
}

void Say(const std::wstring& line) { Write(STD_OUTPUT_HANDLE, ToUtf8(line) + "\n"); }
void Complain(const std::wstring& line) {
    Write(STD_ERROR_HANDLE, "msgbox_answer: " + ToUtf8(line) + "\n");
}

std::wstring Escape(const std::wstring& text) {
    std::wstring out;
    for (const wchar_t c : text) {
        switch (c) {
            case L'\\':
                out += L"\\\\";
                break;
            case L'\r':
                out += L"\\r";
                break;
            case L'\n':
                out += L"\\n";
                break;
            case L'\t':
                out += L"\\t";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// WM_GETTEXT with a timeout: the window belongs to another process that might hang.
std::wstring WindowText(HWND window) {
    DWORD_PTR length = 0;
    if (SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kMessageTimeoutMs,
                            &length) == 0) {
        return {};
    }
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    DWORD_PTR copied = 0;
    if (SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                            SMTO_ABORTIFHUNG, kMessageTimeoutMs, &copied) == 0) {
        return {};
    }
    text.resize(std::min(static_cast<std::size_t>(copied), text.size()));
    return text;
}

std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    const int length = GetClassNameW(window, name, 64);
    return {name, static_cast<std::size_t>(std::max(length, 0))};
}

struct BoxContents {
    std::wstring prompt;
    std::vector<int> buttons;
    bool icon = false;
};

BoxContents ReadBox(HWND box) {
    BoxContents contents;
    std::wstring statics;
    for (HWND child = FindWindowExW(box, nullptr, nullptr, nullptr); child != nullptr;
         child = FindWindowExW(box, child, nullptr, nullptr)) {
        if (IsWindowVisible(child) == 0) {
            continue;
        }
        const std::wstring kind = ClassOf(child);
        const auto style = static_cast<DWORD>(GetWindowLongPtrW(child, GWL_STYLE));
        if (_wcsicmp(kind.c_str(), L"Button") == 0) {
            contents.buttons.push_back(GetDlgCtrlID(child));
        } else if (_wcsicmp(kind.c_str(), L"Static") == 0) {
            if ((style & SS_TYPEMASK) == SS_ICON) {
                // The icon control may stay in place, empty, on a box without an icon.
                DWORD_PTR icon = 0;
                SendMessageTimeoutW(child, STM_GETICON, 0, 0, SMTO_ABORTIFHUNG, kMessageTimeoutMs,
                                    &icon);
                contents.icon = contents.icon || icon != 0;
            } else {
                statics += (statics.empty() ? L"" : L"\n") + WindowText(child);
            }
        }
    }
    const HWND prompt = GetDlgItem(box, kPromptId);
    contents.prompt = prompt != nullptr ? WindowText(prompt) : statics;
    std::sort(contents.buttons.begin(), contents.buttons.end());
    return contents;
}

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
    std::wstring title = L"VornArchive";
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
        std::wstring buttons;
        for (const int id : contents.buttons) {
            buttons += (buttons.empty() ? L"" : L" ") + ButtonLabel(id);
        }
        Say(L"TITLE: " + WindowText(box));
        Say(L"PROMPT: " + Escape(contents.prompt));
        Say(L"BUTTONS: " + buttons);
        Say(std::wstring(L"ICON: ") + (contents.icon ? L"yes" : L"no"));
        const HWND button = GetDlgItem(box, wanted);
        if (button == nullptr || IsWindowVisible(button) == 0) {
            Complain(L"the box has no " + options.answerNames[n] + L" button");
            return 3;
        }
        DWORD_PTR ignored = 0;
        SendMessageTimeoutW(button, BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, kMessageTimeoutMs, &ignored);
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

int wmain(int argc, wchar_t** argv) {
    const std::optional<Options> options = ParseArguments(argc, argv);
    if (!options) {
        return 1;
    }
    return Answer(*options);
}
