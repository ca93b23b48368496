// Each desktop operation is one W call; failures become RunError with the system's description.
#include "app/win32/Win32Desktop.h"

#include "app/win32/mdlRegistry.h"
#include "core/win32/Handles.h"
#include "core/win32/ModuleFile.h"
#include "core/win32/Win32Text.h"

namespace vorn::win32 {
namespace {

// Sees every message this thread takes from its queue while a box is up. A WM_CLOSE posted to
// the box (taskkill without /f posts one to each top-level window of the process) goes on to
// the box's owner, the window that keeps the run's close, so that it is not lost whatever the
// box makes of it: Windows ends an OK box as if OK were pressed and keeps a Yes/No box up, Wine
// ends both. The box's own close button sends its WM_CLOSE instead of posting it: a user
// dismissing the box, not a cancel of the run.
LRESULT CALLBACK HandBoxCloseToOwner(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION && wParam == PM_REMOVE) {
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast,performance-no-int-to-ptr)
        const auto* message = reinterpret_cast<const MSG*>(lParam);
        if (message->message == WM_CLOSE && message->hwnd != nullptr) {
            // Only the box, or a window of the system's beside it, has an owner here.
            if (HWND owner = GetWindow(message->hwnd, GW_OWNER); owner != nullptr) {
                SendMessageW(owner, WM_CLOSE, 0, 0);
            }
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

int Win32Desktop::ShowMessage(const std::string& sPrompt, int lStyle, const std::string& sTitle) {
    const UINT style = static_cast<UINT>(lStyle) | (owner_ != nullptr ? 0U : UINT{MB_TASKMODAL});
    // For this thread and this box only. Without it (it could not be set) the box still shows;
    // a close to the window itself is still kept.
    const UniqueHook hook(
        SetWindowsHookExW(WH_GETMESSAGE, HandBoxCloseToOwner, nullptr, GetCurrentThreadId()));
    return MessageBoxW(owner_, Widen(sPrompt).c_str(), Widen(sTitle).c_str(), style);
}

void Win32Desktop::StartProgram(const std::string& sCommandLine) {
    // CreateProcessW may write into its command line, so it gets a copy of its own.
    std::wstring commandLine = Widen(sCommandLine);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION process{};
    if (CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                       &startup, &process) == 0) {
        ThrowLastError();
    }
    // Not waited for: the program outlives this one.
    const UniqueHandle thread(process.hThread);
    const UniqueHandle started(process.hProcess);
}

std::optional<std::string> Win32Desktop::Environment(const std::string& sName) {
    const std::wstring name = Widen(sName);
    std::wstring value(256, L'\0');
    for (;;) {
        // 0 is both "not set" and "set to nothing"; only the error code tells them apart.
        SetLastError(ERROR_SUCCESS);
        const DWORD length =
            GetEnvironmentVariableW(name.c_str(), value.data(), static_cast<DWORD>(value.size()));
        if (length == 0) {
            const LastError error = TakeLastError();
            if (error.code == ERROR_ENVVAR_NOT_FOUND) {
                return std::nullopt;
            }
            if (error.code != ERROR_SUCCESS) {
                ThrowRunError(error);
            }
            return std::string{};
        }
        if (length < value.size()) {
            value.resize(length);
            return Narrow(value);
        }
        // Too small: length is the size needed, closing NUL included. The value may grow
        // again before the next call, hence the loop.
        value.resize(length);
    }
}

std::string Win32Desktop::ExecutableFolder() {
    LastError failure{};
    std::wstring path = ModuleFileName(nullptr, &failure);
    if (path.empty()) {
        ThrowRunError(failure);
    }
    const std::size_t separator = path.find_last_of(L"\\/");
    path.resize(separator == std::wstring::npos ? 0 : separator);
    return Narrow(path);
}

std::optional<std::string> Win32Desktop::FolderForLibrary(const std::string& sFolder) {
    return win32::FolderForLibrary(
        sFolder, [](const std::string& sPath) { return ShortPathForAnsi(sPath); }, PathForAnsi);
}

std::optional<std::string> FolderForLibrary(const std::string& sFolder,
                                            const mdlRegistry::PathLookup& shortPathForAnsi,
                                            const mdlRegistry::PathLookup& pathForAnsi) {
    // The viewer gets the file's path unquoted, so a space in the folder (a user name with a
    // space, under Windows 7 and later) would split it into arguments: the short form has none.
    // A short form that still holds one (short names off for part of the path) is no better.
    if (sFolder.find(' ') != std::string::npos) {
        if (std::optional<std::string> shortForm = shortPathForAnsi(sFolder);
            shortForm && shortForm->find(' ') == std::string::npos) {
            return shortForm;
        }
    }
    return pathForAnsi(sFolder);
}

std::string Win32Desktop::ReadIniString(const std::string& sSection, const std::string& sKey,
                                        const std::string& sFile, const std::string& sDefault) {
    try {
        if (!settingsFile_ || settingsFile_->Path() != sFile) {
            settingsFile_ = std::make_unique<mdlRegistry::IniFile>(sFile);
        }
        return settingsFile_->ReadIniString(sSection, sKey, sDefault);
    } catch (...) {
        return {};
    }
}

bool Win32Desktop::IsDangerousFileType(const std::string& sExtension) {
    if (!shlwapiTried_) {
        shlwapiTried_ = true;
        // By its full path: a shlwapi.dll in the program's folder is never the one asked.
        const std::wstring system = SystemFolder();
        if (!system.empty()) {
            shlwapi_ = UniqueModule(LoadLibraryW((system + L"\\shlwapi.dll").c_str()));
        }
        if (shlwapi_) {
            // Through the generic function pointer, which any function pointer converts to and
            // back.
            // NOLINTBEGIN(cppcoreguidelines-pro-type-reinterpret-cast): GetProcAddress's form
            using AnyFunction = void (*)();
            assocIsDangerous_ = reinterpret_cast<PfnAssocIsDangerous>(
                reinterpret_cast<AnyFunction>(GetProcAddress(shlwapi_.get(), "AssocIsDangerous")));
            // NOLINTEND(cppcoreguidelines-pro-type-reinterpret-cast)
        }
    }
    return assocIsDangerous_ != nullptr && assocIsDangerous_(Widen(sExtension).c_str()) != FALSE;
}

}  // namespace vorn::win32
