// The desktop on Win32: message boxes, process start, environment, folders, INI file, file types.
#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <string>

#include "app/win32/mdlRegistry.h"
#include "core/Platform.h"
#include "core/win32/Handles.h"

namespace vorn::win32 {

class Win32Desktop final : public Desktop {
public:
    // Message boxes belong to this window once it exists; before that they are task-modal.
    void SetOwner(HWND owner) noexcept { owner_ = owner; }

    int ShowMessage(const std::string& sPrompt, int lStyle, const std::string& sTitle) override;
    void StartProgram(const std::string& sCommandLine) override;
    [[nodiscard]] std::optional<std::string> Environment(const std::string& sName) override;
    [[nodiscard]] std::string ExecutableFolder() override;
    [[nodiscard]] std::optional<std::string> FolderForLibrary(const std::string& sFolder) override;
    [[nodiscard]] std::string ReadIniString(const std::string& sSection, const std::string& sKey,
                                            const std::string& sFile,
                                            const std::string& sDefault) override;
    // AssocIsDangerous, from shlwapi loaded by its System32 path at the first call (the program
    // does not import it); without it, false.
    [[nodiscard]] bool IsDangerousFileType(const std::string& sExtension) override;

private:
    using PfnAssocIsDangerous = BOOL(WINAPI*)(LPCWSTR);

    HWND owner_ = nullptr;
    bool shlwapiTried_ = false;
    UniqueModule shlwapi_;
    PfnAssocIsDangerous assocIsDangerous_ = nullptr;
    // The settings file last asked about, read once for all its values.
    std::unique_ptr<mdlRegistry::IniFile> settingsFile_;
};

// The folder the library and the viewer get for sFolder, over the lookups it makes (seams for the
// tests, where Wine cannot make every short form): its short form when it holds a space and the
// short form holds none, else pathForAnsi's answer.
std::optional<std::string> FolderForLibrary(const std::string& sFolder,
                                            const mdlRegistry::PathLookup& shortPathForAnsi,
                                            const mdlRegistry::PathLookup& pathForAnsi);

}  // namespace vorn::win32
