// Test helper: starts a program with its own TEMP, answers that process's message boxes, and
// reports them, its exit and the end of every process it started.
//
// Usage: e2e_launch.exe [--timeout-ms N] [--set NAME=VALUE]... [--cwd DIR] [--answer BUTTON]...
//                       EXE ARGUMENT_FILE
//
// The program is started with the command line `"EXE" TEXT` (just `"EXE"` for an empty TEXT),
// TEXT being the UTF-8 content of ARGUMENT_FILE, unchanged; each --set is put into the
// environment that it inherits (a Wine process started from Unix takes TEMP from the prefix's
// registry, so only a Windows parent gives it a TEMP of its own). The program and whatever it
// starts run in one job, so the end of its viewers is seen too.
//
// Only dialogs ("#32770") of the started process are considered, whatever their title, so runs
// may go on side by side in one Wine prefix. Each box is reported, then pressed with the next
// --answer (OK, YES, NO, CANCEL); a box beyond the answers, or without the button asked for,
// is still pressed (OK, else NO, else CANCEL) so that the run ends, and reported as such.
//
// Output, UTF-8, LF, per box:
//   BOX
//   TITLE: <title>
//   PROMPT: <prompt, escaped: \ as \\, CR as \r, LF as \n, TAB as \t>
//   BUTTONS: <visible buttons by increasing id, e.g. YES NO>
//   ICON: <yes|no>
//   DEFAULT: <the button drawn as the default one, or none>
//   PRESSED: <button>[ (unscripted)]
// then "EXIT: <exit code>" when the program ended and "JOB: done" when every process of the job
// has ended; "TIMEOUT: <what>" instead when the timeout (default 20000 ms, for the whole run)
// ran out, after which every process of the job is killed. Exit status: 0 when the run ended
// within the timeout, 1 for a usage or start failure, 3 on timeout.
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cwctype>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/win32/Handles.h"

namespace {

using vorn::win32::UniqueHandle;

constexpr int kPromptId = 0xFFFF;
constexpr UINT kMessageTimeoutMs = 5000;
constexpr DWORD kPollMs = 15;

struct ButtonName {
    int id;
    const wchar_t* name;
};

constexpr ButtonName kButtons[] = {{IDOK, L"OK"},       {IDCANCEL, L"CANCEL"}, {IDABORT, L"ABORT"},
                                   {IDRETRY, L"RETRY"}, {IDIGNORE, L"IGNORE"}, {IDYES, L"YES"},
                                   {IDNO, L"NO"}};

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

std::wstring FromUtf8(const std::string& text) {
    if (text.empty()) {
        return {};
    }
    const int length = static_cast<int>(text.size());
    const int needed = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
    std::wstring out(static_cast<std::size_t>(needed), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), length, out.data(), needed);
    return out;
}

// Raw bytes, unbuffered: nothing is lost when the helper is killed.
void Say(const std::wstring& line) {
    const std::string bytes = ToUtf8(line) + "\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), static_cast<DWORD>(bytes.size()),
              &written, nullptr);
}

void Complain(const std::wstring& line) {
    const std::string bytes = "e2e_launch: " + ToUtf8(line) + "\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), bytes.data(), static_cast<DWORD>(bytes.size()),
              &written, nullptr);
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
    std::optional<int> defaultButton;
};

BoxContents ReadBox(HWND box) {
    BoxContents contents;
    for (HWND child = FindWindowExW(box, nullptr, nullptr, nullptr); child != nullptr;
         child = FindWindowExW(box, child, nullptr, nullptr)) {
        if (IsWindowVisible(child) == 0) {
            continue;
        }
        const std::wstring kind = ClassOf(child);
        const auto style = static_cast<DWORD>(GetWindowLongPtrW(child, GWL_STYLE));
        if (_wcsicmp(kind.c_str(), L"Button") == 0) {
            contents.buttons.push_back(GetDlgCtrlID(child));
            if ((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
                contents.defaultButton = GetDlgCtrlID(child);
            }
        } else if (_wcsicmp(kind.c_str(), L"Static") == 0 && (style & SS_TYPEMASK) == SS_ICON) {
            // The icon control may stay in place, empty, on a box without an icon.
            DWORD_PTR icon = 0;
            SendMessageTimeoutW(child, STM_GETICON, 0, 0, SMTO_ABORTIFHUNG, kMessageTimeoutMs,
                                &icon);
            contents.icon = contents.icon || icon != 0;
        }
    }
    if (const HWND prompt = GetDlgItem(box, kPromptId); prompt != nullptr) {
        contents.prompt = WindowText(prompt);
    }
    std::sort(contents.buttons.begin(), contents.buttons.end());
    return contents;
}

struct BoxSearch {
    DWORD process = 0;
    const std::set<HWND>* answered = nullptr;
    HWND found = nullptr;
};

BOOL CALLBACK FindBoxOfProcess(HWND window, LPARAM lParam) {
    auto& search = *reinterpret_cast<BoxSearch*>(lParam);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == search.process && IsWindowVisible(window) != 0 && ClassOf(window) == L"#32770" &&
        search.answered->count(window) == 0) {
        search.found = window;
        return FALSE;
    }
    return TRUE;
}

struct Options {
    DWORD timeoutMs = 20000;
    std::vector<std::pair<std::wstring, std::wstring>> environment;
    std::optional<std::wstring> cwd;
    std::vector<int> answers;
    std::wstring exe;
    std::wstring argumentFile;
};

std::optional<Options> ParseArguments(int argc, wchar_t** argv) {
    Options options;
    int i = 1;
    for (; i + 1 < argc; ++i) {
        const std::wstring arg = argv[i];
        if (arg == L"--timeout-ms") {
            options.timeoutMs = static_cast<DWORD>(std::wcstoul(argv[++i], nullptr, 10));
        } else if (arg == L"--set") {
            const std::wstring pair = argv[++i];
            const std::size_t equals = pair.find(L'=');
            if (equals == std::wstring::npos || equals == 0) {
                Complain(L"--set needs NAME=VALUE: " + pair);
                return std::nullopt;
            }
            options.environment.emplace_back(pair.substr(0, equals), pair.substr(equals + 1));
        } else if (arg == L"--cwd") {
            options.cwd = argv[++i];
        } else if (arg == L"--answer") {
            const std::optional<int> id = ButtonId(argv[++i]);
            if (!id) {
                Complain(std::wstring(L"unknown button: ") + argv[i]);
                return std::nullopt;
            }
            options.answers.push_back(*id);
        } else {
            break;
        }
    }
    if (argc - i != 2) {
        Complain(
            L"usage: e2e_launch.exe [--timeout-ms N] [--set NAME=VALUE]... [--cwd DIR] "
            L"[--answer BUTTON]... EXE ARGUMENT_FILE");
        return std::nullopt;
    }
    options.exe = argv[i];
    options.argumentFile = argv[i + 1];
    return options;
}

std::optional<std::wstring> ReadArgumentText(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return FromUtf8(bytes);
}

bool ProcessEnded(HANDLE process) { return WaitForSingleObject(process, 0) == WAIT_OBJECT_0; }

DWORD ActiveProcesses(HANDLE job) {
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION info{};
    if (QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &info, sizeof info,
                                  nullptr) == 0) {
        return 0;
    }
    return info.ActiveProcesses;
}

// Presses `wanted` when the box has it, else the button that lets the run go on.
void PressButton(HWND box, const BoxContents& contents, std::optional<int> wanted) {
    const auto has = [&](int id) {
        return std::find(contents.buttons.begin(), contents.buttons.end(), id) !=
               contents.buttons.end();
    };
    int id = 0;
    bool scripted = false;
    if (wanted && has(*wanted)) {
        id = *wanted;
        scripted = true;
    } else {
        for (const int fallback : {IDOK, IDNO, IDCANCEL}) {
            if (has(fallback)) {
                id = fallback;
                break;
            }
        }
    }
    if (id != 0) {
        DWORD_PTR ignored = 0;
        SendMessageTimeoutW(GetDlgItem(box, id), BM_CLICK, 0, 0, SMTO_ABORTIFHUNG,
                            kMessageTimeoutMs, &ignored);
    }
    Say(L"PRESSED: " + (id != 0 ? ButtonLabel(id) : std::wstring(L"nothing")) +
        (scripted ? L"" : L" (unscripted)"));
}

int Run(const Options& options) {
    const std::optional<std::wstring> argumentText = ReadArgumentText(options.argumentFile);
    if (!argumentText) {
        Complain(L"cannot read " + options.argumentFile);
        return 1;
    }
    for (const auto& [name, value] : options.environment) {
        SetEnvironmentVariableW(name.c_str(), value.c_str());
    }
    UniqueHandle job(CreateJobObjectW(nullptr, nullptr));
    if (!job) {
        Complain(L"CreateJobObjectW failed");
        return 1;
    }
    // Whatever happens to this helper, nothing of the run outlives it.
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits);

    std::wstring commandLine = L"\"" + options.exe + L"\"";
    if (!argumentText->empty()) {
        commandLine += L" " + *argumentText;
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (CreateProcessW(options.exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                       CREATE_SUSPENDED, nullptr, options.cwd ? options.cwd->c_str() : nullptr,
                       &startup, &started) == 0) {
        Complain(L"cannot start " + options.exe + L": error " + std::to_wstring(GetLastError()));
        return 1;
    }
    UniqueHandle process(started.hProcess);
    UniqueHandle thread(started.hThread);
    if (AssignProcessToJobObject(job.get(), process.get()) == 0) {
        Complain(L"AssignProcessToJobObject failed");
        TerminateProcess(process.get(), 1);
        return 1;
    }
    ResumeThread(thread.get());

    const ULONGLONG deadline = GetTickCount64() + options.timeoutMs;
    const auto timedOut = [&](const wchar_t* what) {
        Say(std::wstring(L"TIMEOUT: ") + what);
        TerminateJobObject(job.get(), 99);
        return 3;
    };
    std::set<HWND> answered;
    std::size_t next = 0;
    while (!ProcessEnded(process.get())) {
        if (GetTickCount64() >= deadline) {
            return timedOut(L"the program did not end");
        }
        BoxSearch search{started.dwProcessId, &answered, nullptr};
        EnumWindows(FindBoxOfProcess, reinterpret_cast<LPARAM>(&search));
        if (search.found == nullptr) {
            Sleep(kPollMs);
            continue;
        }
        const HWND box = search.found;
        // A box is read once it has its buttons: it may be found while still being built.
        BoxContents contents = ReadBox(box);
        for (int tries = 0; contents.buttons.empty() && tries < 100; ++tries) {
            Sleep(kPollMs);
            contents = ReadBox(box);
        }
        std::wstring buttons;
        for (const int id : contents.buttons) {
            buttons += (buttons.empty() ? L"" : L" ") + ButtonLabel(id);
        }
        Say(L"BOX");
        Say(L"TITLE: " + WindowText(box));
        Say(L"PROMPT: " + Escape(contents.prompt));
        Say(L"BUTTONS: " + buttons);
        Say(std::wstring(L"ICON: ") + (contents.icon ? L"yes" : L"no"));
        Say(L"DEFAULT: " +
            (contents.defaultButton ? ButtonLabel(*contents.defaultButton) : L"none"));
        const std::optional<int> wanted =
            next < options.answers.size() ? std::optional(options.answers[next]) : std::nullopt;
        ++next;
        PressButton(box, contents, wanted);
        answered.insert(box);
        while (IsWindow(box) != 0 && IsWindowVisible(box) != 0 && !ProcessEnded(process.get())) {
            if (GetTickCount64() >= deadline) {
                return timedOut(L"a pressed box stayed open");
            }
            Sleep(kPollMs);
        }
    }
    DWORD exitCode = 0;
    GetExitCodeProcess(process.get(), &exitCode);
    Say(L"EXIT: " + std::to_wstring(exitCode));
    while (ActiveProcesses(job.get()) != 0) {
        if (GetTickCount64() >= deadline) {
            return timedOut(L"a started program did not end");
        }
        Sleep(kPollMs);
    }
    Say(L"JOB: done");
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::optional<Options> options = ParseArguments(argc, argv);
    if (!options) {
        return 1;
    }
    return Run(*options);
}
