// The stand-in's settings: which server and log-on it accepts, where archives live, test faults.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "archive/VornLibrary.h"

namespace vorn::local {

inline constexpr const char* kSettingsFileName = "vorndmsclntlib.ini";
inline constexpr const char* kSettingsSection = "LOCALARCHIVE";

// A planned misbehaviour of one function, for tests. It fires on the calls numbered fromCall
// (counting from 1) on, for `count` calls when a count is given.
struct Fault {
    std::optional<std::int32_t> result;  // when set, the call does nothing but return it
    std::optional<std::string> message;  // becomes the last error message when it fires
    std::optional<std::string> reply;    // written into the reply buffer instead of the real one
    bool noNul = false;                  // the reply buffer is left without any NUL
    bool crash = false;                  // the call raises an access violation
    std::uint32_t delayMs = 0;           // the call waits this long before it does anything
    std::uint32_t fromCall = 1;
    std::optional<std::uint32_t> count;

    [[nodiscard]] bool FiresOn(std::uint32_t call) const {
        return call >= fromCall && (!count || call - fromCall < *count);
    }
};

struct Settings {
    std::filesystem::path archiveRoot;
    // Unset means any value is accepted.
    std::optional<std::string> host;
    std::optional<std::int32_t> port;
    std::optional<std::string> userName;
    std::optional<std::string> password;
    std::optional<std::string> module;
    std::int32_t firstHandle = 1;
    bool endIsNegative = false;
    bool crLf = false;
    std::optional<std::filesystem::path> callLog;
    bool callLogWindow = false;
    std::array<std::optional<Fault>, static_cast<std::size_t>(VornFn::Count)> faults;
    // The first bad line or value; connecting fails with it so the mistake is seen.
    std::string error;

    [[nodiscard]] const std::optional<Fault>& FaultOf(VornFn fn) const {
        return faults.at(static_cast<std::size_t>(fn));
    }
};

// `iniText` is the file's UTF-8 content; relative paths are taken from `iniFolder`.
Settings ParseSettings(std::string_view iniText, const std::filesystem::path& iniFolder);

// A missing file gives the defaults: archives in the file's folder, everything accepted.
Settings LoadSettings(const std::filesystem::path& iniFile);

}  // namespace vorn::local
