// Each desktop operation is one W call; failures become RunError with the system's description.
#include "app/win32/Win32Desktop.h"

#include "app/win32/mdlRegistry.h"
#include "core/win32/Handles.h"
#include "core/win32/ModuleFile.h"
#include "core/win32/Win32Text.h"

namespace vorn::win32 {
int Win32Desktop::ShowMessage(const std::string& sPrompt, int lStyle, const std::string& sTitle) {
    const UINT style = static_cast<UINT>(lStyle) | (owner_ != nullptr ? 0U : UINT{MB_TASKMODAL});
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
    // The viewer gets the file's path unquoted, so a space in the folder (a user name with a
    // space, under Windows 7 and later) would split it into arguments: the short form has none.
    // A short form that still holds one (short names off for part of the path) is no better.
    if (sFolder.find(' ') != std::string::npos) {
        if (std::optional<std::string> shortForm = ShortPathForAnsi(sFolder);
            shortForm && shortForm->find(' ') == std::string::npos) {
            return shortForm;
        }
    }
    return PathForAnsi(sFolder);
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
