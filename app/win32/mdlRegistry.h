// mdlRegistry: the settings-file reader, for files in the system code page, UTF-16 or UTF-8.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vorn::mdlRegistry {

// The settings file read once, its reader chosen from that one read (settings::SettingsFile says
// what a save during the run then gives): the values of one run come from one IniFile.
class IniFile {
public:
    explicit IniFile(std::string sFile);
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;
    IniFile(IniFile&&) = delete;
    IniFile& operator=(IniFile&&) = delete;
    ~IniFile();

    [[nodiscard]] const std::string& Path() const noexcept { return path_; }
    // As ReadIniString below, from this file.
    [[nodiscard]] std::string ReadIniString(const std::string& sSection, const std::string& sKey,
                                            const std::string& sDefault) const;

private:
    struct Parts;
    std::string path_;
    std::unique_ptr<Parts> parts_;
};

// A path as the ANSI code page carries it, or nothing (win32::PathForAnsi in the program).
using PathLookup = std::function<std::optional<std::string>(const std::string&)>;

// sFile as the ANSI reader can be given it, by pathForAnsi: as it stands or in its short form,
// else its folder's form and the file name after the file's own separator (a file that does not
// exist has no short form of its own). Nothing when neither is carried exactly.
std::optional<std::string> FileForAnsiReader(const std::string& sFile,
                                             const PathLookup& pathForAnsi);

// One value by section and key, or sDefault when the file, section or key is missing or the
// value is empty. Never fails: a failure inside gives "", not the default.
std::string ReadIniString(const std::string& sSection, const std::string& sKey,
                          const std::string& sFile, const std::string& sDefault);

}  // namespace vorn::mdlRegistry
