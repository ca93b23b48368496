// The DLL's 13 exports, each forwarding to the one library object made at the first call.
#include <windows.h>
//
#include <commctrl.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <type_traits>

#include "archive/VornLibrary.h"
#include "core/ProductNames.h"
#include "core/win32/ModuleFile.h"
#include "core/win32/Win32Text.h"
#include "localarchive/LocalArchive.h"
#include "tools/WindowSearch.h"

namespace {

// The settings file lies beside this DLL, wherever the process loaded it from.
std::filesystem::path OwnFolder() {
    // A static lies in this DLL's own image, so its address leads back to the DLL; a local would
    // lie on the stack and belong to no module.
    static const int anchor = 0;
    HMODULE self = nullptr;
    // The reference count stays unchanged, so self is only borrowed and must not be freed.
    if (GetModuleHandleExW(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): an address, not a name
            reinterpret_cast<LPCWSTR>(&anchor), &self) == 0) {
        // With an empty folder, Library() ends up with the bare settings file name, a path
        // relative to the current directory.
        return {};
    }
    const std::wstring path = vorn::win32::ModuleFileName(self);
    return path.empty() ? std::filesystem::path{} : std::filesystem::path(path).parent_path();
}

// The buffer is one character longer than the reported length because GetWindowTextW also writes a
// NUL. For "Done" the length is 4 and the buffer 5; the call returns 4 and the resize cuts the NUL
// off. A text that grew between the two calls is truncated to the buffer.
std::string WindowText(HWND hwnd) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
    const int length = GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<std::size_t>(std::max(length, 0)));
    return vorn::win32::Narrow(text);
}

// The calling process's fetcher window: its status label and progress position.
vorn::local::WindowState ReadFetcherWindow() {
    // Inside a DLL this is the id of the process that loaded it.
    HWND fetcher = vorn::win32::FindTopLevel(GetCurrentProcessId(), [](HWND window) {
        return vorn::win32::CaptionOf(window) == vorn::kMainCaptionW;
    });
    vorn::local::WindowState state;
    // Without a window both texts stay empty.
    if (fetcher == nullptr) {
        return state;
    }
    // This takes the first direct child of class Static in Z order, so a label placed ahead of the
    // status label would be read instead.
    if (HWND label = FindWindowExW(fetcher, nullptr, L"Static", nullptr); label != nullptr) {
        state.status = WindowText(label);
    }
    // The position becomes decimal text, so a bar at 0 gives "0" while a missing bar leaves the
    // text empty.
    if (HWND bar = FindWindowExW(fetcher, nullptr, PROGRESS_CLASSW, nullptr); bar != nullptr) {
        state.progress = std::to_string(SendMessageW(bar, PBM_GETPOS, 0, 0));
    }
    return state;
}

// A DLL standing in for a stateful library: its state is one object for the process.
vorn::local::LocalArchiveLibrary& Library() {
    // The initialisers follow the order of Environment's fields. Both converters fill fields of
    // the same type, so swapping them would still compile. sleepMs is not given and keeps its
    // default.
    static vorn::local::LocalArchiveLibrary library(vorn::local::Environment{
        OwnFolder() / vorn::local::kSettingsFileName, vorn::win32::AnsiToUtf8,
        vorn::win32::Utf8ToAnsi, ReadFetcherWindow});
    return library;
}

// No failure may cross into the caller, not even one while the object is being made.
template <typename Body>
std::int32_t Guarded(Body body) noexcept {
    try {
        // Library() is called inside the try so that a throw from its construction is caught too.
        // The static then stays unmade, and the next export call tries again.
        return body(Library());
    } catch (...) {
        // When construction failed, the body never ran, so the caller's reply buffer is untouched.
        return -1;
    }
}

}  // namespace

extern "C" {

std::int32_t VORN_CALL vorndmsSetConnectInfo(char* sHost, std::int32_t lPort) {
    // Capturing by reference works because Guarded runs the body before it returns.
    return Guarded([&](auto& lib) { return lib.SetConnectInfo(sHost, lPort); });
}

std::int32_t VORN_CALL vorndmsStart() {
    return Guarded([](auto& lib) { return lib.Start(); });
}

std::int32_t VORN_CALL vorndmsLogin2(char* sUser, char* sPassword, char* sModule, char* pReply,
                                     std::int32_t lReplyLength) {
    return Guarded(
        [&](auto& lib) { return lib.Login2(sUser, sPassword, sModule, pReply, lReplyLength); });
}

std::int32_t VORN_CALL vorndmsOpenArchiv(char* sArchive, std::int32_t lFlags, char* pReply,
                                         std::int32_t lReplyLength) {
    return Guarded(
        [&](auto& lib) { return lib.OpenArchiv(sArchive, lFlags, pReply, lReplyLength); });
}

std::int32_t VORN_CALL vorndmsSearchDocs4(std::int32_t lArchive, char* sSearch, char* sFields,
                                          std::int32_t lFlags, std::int32_t lMaxDocs, char* pReply,
                                          std::int32_t lReplyLength) {
    return Guarded([&](auto& lib) {
        return lib.SearchDocs4(lArchive, sSearch, sFields, lFlags, lMaxDocs, pReply, lReplyLength);
    });
}

// No handle is passed: lines come from the object's one current listing, so a caller must finish
// reading it before making another.
std::int32_t VORN_CALL vorndmsGetNextLine2(char* pReply, std::int32_t lReplyLength) {
    return Guarded([&](auto& lib) { return lib.GetNextLine2(pReply, lReplyLength); });
}

std::int32_t VORN_CALL vorndmsOpenDoc(std::int32_t lArchive, char* sDocumentId, std::int32_t lFlags,
                                      char* pReply, std::int32_t lReplyLength) {
    return Guarded([&](auto& lib) {
        return lib.OpenDoc(lArchive, sDocumentId, lFlags, pReply, lReplyLength);
    });
}

std::int32_t VORN_CALL vorndmsListDocData(std::int32_t lDocument, char* pReply,
                                          std::int32_t lReplyLength) {
    return Guarded([&](auto& lib) { return lib.ListDocData(lDocument, pReply, lReplyLength); });
}

std::int32_t VORN_CALL vorndmsGetDataFile(std::int32_t lDocument, char* sDataId, char* sFileName,
                                          char* pReply, std::int32_t lReplyLength) {
    return Guarded([&](auto& lib) {
        return lib.GetDataFile(lDocument, sDataId, sFileName, pReply, lReplyLength);
    });
}

std::int32_t VORN_CALL vorndmsCloseDoc(std::int32_t lArchive, std::int32_t lDocument, char* pReply,
                                       std::int32_t lReplyLength) {
    return Guarded(
        [&](auto& lib) { return lib.CloseDoc(lArchive, lDocument, pReply, lReplyLength); });
}

std::int32_t VORN_CALL vorndmsCloseArchiv(std::int32_t lArchive, char* pReply,
                                          std::int32_t lReplyLength) {
    return Guarded([&](auto& lib) { return lib.CloseArchiv(lArchive, pReply, lReplyLength); });
}

std::int32_t VORN_CALL vorndmsStop() {
    return Guarded([](auto& lib) { return lib.Stop(); });
}

// The object keeps one last error for the whole process, not one per thread or handle.
std::int32_t VORN_CALL vorndmsGetLastErrorMsg(char* pReply, std::int32_t lReplyLength) {
    return Guarded([&](auto& lib) { return lib.GetLastErrorMsg(pReply, lReplyLength); });
}

}  // extern "C"

// The exports have exactly the types the fetcher calls them through.
VORN_FUNCTIONS(VORN_CHECK_EXPORT_TYPE)
