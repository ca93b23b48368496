// How the benchmarks answer a fetcher's message box: No when it has a No button, OK otherwise.
#pragma once

#include <windows.h>

namespace vorn::bench {

// Posted, so that the box's modal loop takes it as a click once it runs. Returns the answer.
inline int ClickAnswer(HWND box) {
    HWND no = GetDlgItem(box, IDNO);
    const int id = no != nullptr ? IDNO : IDOK;
    HWND button = no != nullptr ? no : GetDlgItem(box, IDOK);
    // NOLINTBEGIN(cppcoreguidelines-pro-type-reinterpret-cast): the button's handle as LPARAM
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
    // NOLINTEND(cppcoreguidelines-pro-type-reinterpret-cast)
    return id;
}

}  // namespace vorn::bench
