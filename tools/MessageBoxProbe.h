// Message boxes of other processes, for the test helper programs: what a box says and shows,
// reported line by line, and a press of one of its buttons.
#pragma once

#include <windows.h>

#include <algorithm>
#include <array>
#include <cwchar>
#include <cwctype>
#include <optional>
#include <string>
#include <vector>

#include "tools/OtherProcessWindows.h"
#include "tools/ToolText.h"

namespace vorn::test {

// The id of a message box's prompt, a static control.
constexpr int kPromptId = 0xFFFF;

struct ButtonName {
    int id;
    const wchar_t* name;
};

constexpr auto kButtons = std::to_array<ButtonName>({{IDOK, L"OK"},
                                                     {IDCANCEL, L"CANCEL"},
                                                     {IDABORT, L"ABORT"},
                                                     {IDRETRY, L"RETRY"},
                                                     {IDIGNORE, L"IGNORE"},
                                                     {IDYES, L"YES"},
                                                     {IDNO, L"NO"},
                                                     {IDCLOSE, L"CLOSE"},
                                                     {IDHELP, L"HELP"},
                                                     {IDTRYAGAIN, L"TRYAGAIN"},
                                                     {IDCONTINUE, L"CONTINUE"}});

// The id of a button named in any letter case, e.g. "yes".
inline std::optional<int> ButtonId(std::wstring name) {
    std::transform(name.begin(), name.end(), name.begin(),
                   [](wchar_t c) { return static_cast<wchar_t>(std::towupper(c)); });
    for (const auto& button : kButtons) {
        if (name == button.name) {
            return button.id;
        }
    }
    return std::nullopt;
}

// The name of a button's id, upper case; an unknown one as ID<number>.
inline std::wstring ButtonLabel(int id) {
    for (const auto& button : kButtons) {
        if (button.id == id) {
            return button.name;
        }
    }
    return L"ID" + std::to_wstring(id);
}

struct BoxContents {
    std::wstring prompt;
    std::vector<int> buttons;  // the visible ones, by increasing id
    bool icon = false;
    std::optional<int> defaultButton;  // the one drawn as the default

    [[nodiscard]] bool Has(int id) const {
        return std::find(buttons.begin(), buttons.end(), id) != buttons.end();
    }
};

// The prompt is the text of the control with kPromptId, or else the texts of the box's other
// static controls joined by LF.
inline BoxContents ReadBox(HWND box) {
    BoxContents contents;
    std::wstring statics;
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
        } else if (_wcsicmp(kind.c_str(), L"Static") == 0) {
            if ((style & SS_TYPEMASK) == SS_ICON) {
                // The icon control may stay in place, empty, on a box without an icon.
                DWORD_PTR icon = 0;
                SendMessageTimeoutW(child, STM_GETICON, 0, 0, SMTO_ABORTIFHUNG, kMessageTimeoutMs,
                                    &icon);
                contents.icon = contents.icon || icon != 0;
            } else {
                statics += (statics.empty() ? L"" : L"\n") + WindowText(child);
            }
        }
    }
    HWND prompt = GetDlgItem(box, kPromptId);
    contents.prompt = prompt != nullptr ? WindowText(prompt) : statics;
    std::sort(contents.buttons.begin(), contents.buttons.end());
    return contents;
}

// TITLE, PROMPT (escaped), BUTTONS (by name, one space apart) and ICON (yes or no) lines.
inline void SayBox(HWND box, const BoxContents& contents) {
    std::wstring buttons;
    for (const int id : contents.buttons) {
        buttons += (buttons.empty() ? L"" : L" ") + ButtonLabel(id);
    }
    Say(L"TITLE: " + WindowText(box));
    Say(L"PROMPT: " + Escape(contents.prompt));
    Say(L"BUTTONS: " + buttons);
    Say(std::wstring(L"ICON: ") + (contents.icon ? L"yes" : L"no"));
}

// BM_CLICK with a timeout, as the box's process might hang.
inline void Click(HWND button) {
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(button, BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, kMessageTimeoutMs, &ignored);
}

}  // namespace vorn::test
