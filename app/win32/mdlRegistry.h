// mdlRegistry: the settings-file reader, for files in the system code page, UTF-16 or UTF-8.
#pragma once

#include <memory>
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

// One value by section and key, or sDefault when the file, section or key is missing or the
// value is empty. Never fails: a failure inside gives "", not the default.
std::string ReadIniString(const std::string& sSection, const std::string& sKey,
                          const std::string& sFile, const std::string& sDefault);

}  // namespace vorn::mdlRegistry
