// Recording stand-ins for the status window and the desktop, sharing one timeline of events.
#pragma once

#include <algorithm>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "core/ErrorReport.h"
#include "core/Platform.h"

namespace vorn::test {

// One ordered record of what the run did, across window, desktop and (where a fake library
// writes into it) the library, so tests can check the order between them.
struct Timeline {
    std::vector<std::string> events;
    void Add(std::string event) { events.push_back(std::move(event)); }
};

class FakeStatusWindow : public StatusWindow {
public:
    explicit FakeStatusWindow(Timeline& timeline) : timeline_(timeline) {}

    void SetStatusText(const std::string& sText) override {
        Check();
        text = sText;
        texts.push_back(sText);
        timeline_.Add("status:" + sText);
    }
    void SetProgressMin(float fMin) override {
        Check();
        min = fMin;
    }
    void SetProgressMax(float fMax) override {
        Check();
        max = fMax;
    }
    void SetProgressValue(float fValue) override {
        Check();
        // Mirrors the real bar: a value outside the range is an invalid property value.
        if (fValue < min || fValue > max) {
            throw RunError(kErrInvalidPropertyValue, "Invalid property value");
        }
        value = fValue;
        timeline_.Add("progress:" + std::to_string(static_cast<int>(fValue)));
    }
    [[nodiscard]] float ProgressValue() const override { return value; }
    bool LetRepaint() override {
        Check();
        ++repaints;
        closeAsked = CloseAsked();
        timeline_.Add(closeAsked ? "repaint:close" : "repaint");
        return closeAsked;
    }
    // Known from its event on, as the real window learns of a close while a box is up.
    [[nodiscard]] bool CloseAsked() const override {
        return closeAsked ||
               (!closeAfter.empty() && std::any_of(timeline_.events.begin(), timeline_.events.end(),
                                                   [this](const std::string& event) {
                                                       return event.starts_with(closeAfter);
                                                   }));
    }

    // NOLINTBEGIN(cppcoreguidelines-non-private-member-variables-in-classes): the record the
    // tests set up and read back
    std::string text = "lblDescription";
    std::vector<std::string> texts;
    float min = 0.0F;
    float max = 100.0F;
    float value = 0.0F;
    int repaints = 0;
    // When set, the operation with this number (counting from 1) and every later one fails.
    int failFromOperation = 0;
    // A close request that arrives right after the first event starting with this (a status
    // text, a library call, a box while it is up): the next repaint and every later one report
    // it, as the window's, and so does CloseAsked from then on.
    std::string closeAfter;
    bool closeAsked = false;
    // NOLINTEND(cppcoreguidelines-non-private-member-variables-in-classes)

private:
    void Check() {
        ++operations_;
        if (failFromOperation != 0 && operations_ >= failFromOperation) {
            throw RunError(kErrInvalidPropertyValue, "Invalid property value");
        }
    }
    Timeline& timeline_;
    int operations_ = 0;
};

struct ShownMessage {
    std::string prompt;
    int style;
    std::string title;
    bool operator==(const ShownMessage&) const = default;
};

class FakeDesktop : public Desktop {
public:
    explicit FakeDesktop(Timeline& timeline) : timeline_(timeline) {}

    int ShowMessage(const std::string& sPrompt, int lStyle, const std::string& sTitle) override {
        messages.push_back({sPrompt, lStyle, sTitle});
        timeline_.Add("message:" + sPrompt);
        if (answers.empty()) {
            return 1;  // IDOK
        }
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void StartProgram(const std::string& sCommandLine) override {
        timeline_.Add("start:" + sCommandLine);
        if (failStartsFrom != 0 && static_cast<int>(started.size()) + 1 >= failStartsFrom) {
            throw RunError(2, "The system cannot find the file specified.");
        }
        started.push_back(sCommandLine);
    }
    std::optional<std::string> Environment(const std::string& sName) override {
        environmentReads.push_back(sName);
        const auto it = environment.find(sName);
        if (it == environment.end()) {
            return std::nullopt;
        }
        return it->second;
    }
    std::string ExecutableFolder() override { return executableFolder; }
    std::optional<std::string> FolderForLibrary(const std::string& sFolder) override {
        folderQueries.push_back(sFolder);
        timeline_.Add("folder:" + sFolder);
        const auto it = libraryFolders.find(sFolder);
        return it == libraryFolders.end() ? std::optional(sFolder) : it->second;
    }
    std::string ReadIniString(const std::string& sSection, const std::string& sKey,
                              const std::string& sFile, const std::string& sDefault) override {
        iniReads.emplace_back(sSection, sKey, sFile);
        const auto it = ini.find({sSection, sKey, sFile});
        if (it == ini.end() || it->second.empty()) {
            return sDefault;
        }
        return it->second;
    }
    bool IsDangerousFileType(const std::string& sExtension) override {
        typeQueries.push_back(sExtension);
        return dangerousTypes.contains(sExtension);
    }

    // NOLINTBEGIN(cppcoreguidelines-non-private-member-variables-in-classes): the record the
    // tests set up and read back
    std::vector<ShownMessage> messages;
    std::deque<int> answers;  // buttons pressed, in order; OK when none is left
    std::vector<std::string> started;
    int failStartsFrom = 0;  // the start with this number (from 1) and every later one fail
    std::map<std::string, std::string> environment;
    std::vector<std::string> environmentReads;  // names, in the order they were read
    std::string executableFolder = "C:\\Apps\\Fetcher";
    // The library's form of a folder, when not the folder itself; nothing for a folder that
    // has no form the library can be given.
    std::map<std::string, std::optional<std::string>> libraryFolders;
    std::vector<std::string> folderQueries;
    std::map<std::tuple<std::string, std::string, std::string>, std::string> ini;
    std::vector<std::tuple<std::string, std::string, std::string>> iniReads;
    // The types the system deems a risk, exactly as asked (Windows' own list is case-blind);
    // and every type asked about, in order.
    std::set<std::string> dangerousTypes;
    std::vector<std::string> typeQueries;
    // NOLINTEND(cppcoreguidelines-non-private-member-variables-in-classes)

private:
    Timeline& timeline_;
};

}  // namespace vorn::test
