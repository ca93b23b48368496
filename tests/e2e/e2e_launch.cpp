// Test helper: starts a program with its own TEMP, answers that process's message boxes, and
// reports them, its exit and the end of every process it started.
//
// Usage: e2e_launch.exe [--timeout-ms N] [--set NAME=VALUE]... [--cwd DIR] [--answer BUTTON]...
//                       [--show N] [--close-when-busy STATUS] [--close-under-boxes]
//                       [--close-boxes] EXE ARGUMENT_FILE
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
// --show N starts the program with the show state N (STARTF_USESHOWWINDOW), as a calling
// application may: 4 shown without activation, 7 minimised without activation.
// --close-when-busy STATUS posts WM_CLOSE once to the program's window (captioned as the
// fetcher's), as taskkill without /f does, when its status label reads STATUS and the window
// has not answered a message for half a second: the program is then blocked in a library call,
// and the close waits in its queue. --close-under-boxes posts WM_CLOSE to that window while
// each box is up, before the box is pressed; --close-boxes posts it to the box itself, as
// taskkill does to every top-level window of the process, and a box that goes on it (Wine ends
// every box so; Windows a box with OK alone) is reported as "PRESSED: nothing (closed)".
//
// Output, UTF-8, LF, first "CODE PAGE: <this helper's ANSI code page>", which the program it
// starts shares (Wine takes it from the Unix locale, which the program inherits); "CLOSE: posted"
// when --close-when-busy posted its close; then per box:
//   BOX
//   TITLE: <title>
//   PROMPT: <prompt, escaped: \ as \\, CR as \r, LF as \n, TAB as \t>
//   BUTTONS: <visible buttons by increasing id, e.g. YES NO>
//   ICON: <yes|no>
//   DEFAULT: <the button drawn as the default one, or none>
//   PRESSED: <button>[ (unscripted)]
// then "EXIT: <exit code>" when the program ended (GetExitCodeProcess's value, unsigned: an
// exception code such as 0xC0000005 reads 3221225477) and "JOB: done" when every process of the
// job has ended; "TIMEOUT: <what>" instead when the timeout (default 20000 ms, for the whole
// run) ran out, after which every process of the job is killed. Exit status: 0 when the run ended
// within the timeout, 1 for a usage or start failure, 3 on timeout.
#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/ProductNames.h"
#include "core/win32/Handles.h"
#include "tools/MessageBoxProbe.h"

namespace vorn::test {
namespace {

using win32::UniqueHandle;

constexpr DWORD kPollMs = 15;
// A window that has not answered for this long is taken to be blocked in a call.
constexpr UINT kBusyMs = 500;
// Time for a box's own message loop to hand the close to the window before the box goes.
constexpr DWORD kCloseUnderBoxMs = 200;

struct Options {
    DWORD timeoutMs = 20000;
    std::vector<std::pair<std::wstring, std::wstring>> environment;
    std::optional<std::wstring> cwd;
    std::vector<int> answers;
    std::optional<WORD> show;
    std::optional<std::wstring> closeWhenBusy;
    bool closeUnderBoxes = false;
    bool closeBoxes = false;
    std::wstring exe;
    std::wstring argumentFile;
};

std::optional<Options> ParseArguments(int argc, wchar_t** argv) {
    Options options;
    int i = 1;
    for (; i + 1 < argc; ++i) {
        const std::wstring arg = argv[i];
        if (arg == L"--close-under-boxes") {
            options.closeUnderBoxes = true;
        } else if (arg == L"--close-boxes") {
            options.closeBoxes = true;
        } else if (arg == L"--show") {
            options.show = static_cast<WORD>(std::wcstoul(argv[++i], nullptr, 10));
        } else if (arg == L"--close-when-busy") {
            options.closeWhenBusy = argv[++i];
        } else if (arg == L"--timeout-ms") {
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
            L"[--answer BUTTON]... [--show N] [--close-when-busy STATUS] [--close-under-boxes] "
            L"[--close-boxes] EXE ARGUMENT_FILE");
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
    return Widen(bytes);
}

// The program's own window, the fetcher's, or nullptr.
HWND FetcherWindow(DWORD process) {
    return FindWindowOf(process, [](HWND window) { return CaptionOf(window) == kMainCaptionW; });
}

// Whether the fetcher's window shows `status` and does not answer: its thread is in a call.
bool BusyAt(HWND fetcher, const std::wstring& status) {
    HWND label = FindWindowExW(fetcher, nullptr, L"Static", nullptr);
    if (label == nullptr || CaptionOf(label) != status) {
        return false;
    }
    DWORD_PTR ignored = 0;
    return SendMessageTimeoutW(fetcher, WM_NULL, 0, 0, SMTO_NORMAL, kBusyMs, &ignored) == 0;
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
    int id = 0;
    bool scripted = false;
    if (wanted && contents.Has(*wanted)) {
        id = *wanted;
        scripted = true;
    } else {
        for (const int fallback : {IDOK, IDNO, IDCANCEL}) {
            if (contents.Has(fallback)) {
                id = fallback;
                break;
            }
        }
    }
    if (id != 0) {
        Click(GetDlgItem(box, id));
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
    if (options.show) {
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = *options.show;
    }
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
    Say(L"CODE PAGE: " + std::to_wstring(GetACP()));
    ResumeThread(thread.get());

    const ULONGLONG deadline = GetTickCount64() + options.timeoutMs;
    const auto timedOut = [&](const wchar_t* what) {
        Say(std::wstring(L"TIMEOUT: ") + what);
        TerminateJobObject(job.get(), 99);
        return 3;
    };
    std::set<HWND> answered;
    std::size_t next = 0;
    bool closePosted = false;
    while (!ProcessEnded(process.get())) {
        if (GetTickCount64() >= deadline) {
            return timedOut(L"the program did not end");
        }
        if (options.closeWhenBusy && !closePosted) {
            HWND fetcher = FetcherWindow(started.dwProcessId);
            if (fetcher != nullptr && BusyAt(fetcher, *options.closeWhenBusy)) {
                PostMessageW(fetcher, WM_CLOSE, 0, 0);
                closePosted = true;
                Say(L"CLOSE: posted");
            }
        }
        HWND box = FindWindowOf(started.dwProcessId, [&](HWND window) {
            return ClassOf(window) == L"#32770" && !answered.contains(window);
        });
        if (box == nullptr) {
            Sleep(kPollMs);
            continue;
        }
        // A box is read once it has its buttons: it may be found while still being built.
        BoxContents contents = ReadBox(box);
        for (int tries = 0; contents.buttons.empty() && tries < 100; ++tries) {
            Sleep(kPollMs);
            contents = ReadBox(box);
        }
        Say(L"BOX");
        SayBox(box, contents);
        Say(L"DEFAULT: " +
            (contents.defaultButton ? ButtonLabel(*contents.defaultButton) : L"none"));
        if (options.closeUnderBoxes) {
            if (HWND fetcher = FetcherWindow(started.dwProcessId); fetcher != nullptr) {
                PostMessageW(fetcher, WM_CLOSE, 0, 0);
                Sleep(kCloseUnderBoxMs);
            }
        }
        if (options.closeBoxes) {
            PostMessageW(box, WM_CLOSE, 0, 0);
            Sleep(kCloseUnderBoxMs);
        }
        const std::optional<int> wanted =
            next < options.answers.size() ? std::optional(options.answers[next]) : std::nullopt;
        ++next;
        answered.insert(box);
        if (options.closeBoxes && (IsWindow(box) == 0 || IsWindowVisible(box) == 0)) {
            Say(L"PRESSED: nothing (closed)");
            continue;
        }
        PressButton(box, contents, wanted);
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
}  // namespace vorn::test

int wmain(int argc, wchar_t** argv) {
    const std::optional<vorn::test::Options> options = vorn::test::ParseArguments(argc, argv);
    if (!options) {
        return 1;
    }
    return vorn::test::Run(*options);
}
