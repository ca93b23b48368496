// The two small interfaces through which the portable core reaches the window and the desktop.
#pragma once

#include <optional>
#include <string>

#include "core/ProductNames.h"

namespace vorn {

// Message box styles and answers, with the platform's values.
inline constexpr int kMbOk = 0;
inline constexpr int kMbYesNo = 4;
inline constexpr int kMbIconCritical = 16;
inline constexpr int kIdYes = 6;

// The status display of the fetch run. Operations act at once; a failing one throws RunError.
class StatusWindow {
public:
    StatusWindow() = default;
    StatusWindow(const StatusWindow&) = delete;
    StatusWindow& operator=(const StatusWindow&) = delete;
    StatusWindow(StatusWindow&&) = delete;
    StatusWindow& operator=(StatusWindow&&) = delete;
    virtual ~StatusWindow() = default;

    virtual void SetStatusText(const std::string& sText) = 0;
    virtual void SetProgressMin(float fMin) = 0;
    virtual void SetProgressMax(float fMax) = 0;
    virtual void SetProgressValue(float fValue) = 0;
    [[nodiscard]] virtual float ProgressValue() const = 0;
    // Processes the window messages pending now, then returns without waiting for more; then
    // answers as CloseAsked.
    [[nodiscard]] virtual bool LetRepaint() = 0;
    // True once a close of the window has been asked at any moment of the run, under a message
    // box included: the run then stops at its next step (the window stays until the run
    // unloads it), and a box's answer counts for nothing.
    [[nodiscard]] virtual bool CloseAsked() const = 0;

    void AdvanceProgress() { SetProgressValue(ProgressValue() + 1.0F); }
};

// Everything else the core needs of the desktop: message boxes, process start, environment,
// the executable's folder, the library's form of a folder, the settings-file reader and the
// system's judgement of a file type.
class Desktop {
public:
    Desktop() = default;
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;
    Desktop(Desktop&&) = delete;
    Desktop& operator=(Desktop&&) = delete;
    virtual ~Desktop() = default;

    // Modal for the process; returns the button pressed (kIdYes for Yes).
    virtual int ShowMessage(const std::string& sPrompt, int lStyle, const std::string& sTitle) = 0;
    // Starts a program from a command line as a new process, shown normally, without waiting.
    // Throws RunError with the platform's number and description when the start fails.
    virtual void StartProgram(const std::string& sCommandLine) = 0;
    // An environment variable's value, or nothing when it is not set.
    [[nodiscard]] virtual std::optional<std::string> Environment(const std::string& sName) = 0;
    // The executable's folder as the platform reports it, without a trailing separator.
    [[nodiscard]] virtual std::string ExecutableFolder() = 0;
    // The folder as the archive library and the viewer can be given it: its short form when its
    // path holds a space and it has one without, carried exactly by the ANSI code page; else
    // unchanged when the code page carries its name exactly, else its short form when that is
    // carried exactly, else nothing.
    [[nodiscard]] virtual std::optional<std::string> FolderForLibrary(
        const std::string& sFolder) = 0;
    // The settings-file reader (on Windows, mdlRegistry::ReadIniString in app/win32): never
    // fails; any failure inside gives the empty text.
    [[nodiscard]] virtual std::string ReadIniString(const std::string& sSection,
                                                    const std::string& sKey,
                                                    const std::string& sFile,
                                                    const std::string& sDefault) = 0;
    // Whether the system deems files of this type (the extension with its dot, ".exe") a
    // potential security risk; false when it cannot tell. The system is asked at each call.
    [[nodiscard]] virtual bool IsDangerousFileType(const std::string& sExtension) = 0;
};

// Shows sPrompt with OK and the critical icon, titled "VornArchive".
inline void ShowCritical(Desktop& desktop, const std::string& sPrompt) {
    desktop.ShowMessage(sPrompt, kMbOk | kMbIconCritical, kMessageTitle);
}

}  // namespace vorn
