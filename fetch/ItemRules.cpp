// The item rules: refused characters by the byte, runnable types by the file name's last dot.
#include "fetch/ItemRules.h"

#include <algorithm>

#include "core/Text.h"

namespace vorn {
namespace {

bool IsRefusedItemCharacter(char c) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes of 0x80 and up are parts of UTF-8 characters beyond ASCII (letters of any script),
    // which stay.
    if (byte < 0x20 || byte == 0x7F) {
        return true;
    }
    // \ / : leave the folder; the rest are blanks and what CreateProcess or cmd.exe act on.
    return std::string_view(R"(\/: "&|^%!<>(),;=)").find(c) != std::string_view::npos;
}

}  // namespace

bool HasRefusedItemCharacter(std::string_view text) {
    return std::any_of(text.begin(), text.end(), IsRefusedItemCharacter);
}

bool IsRunnableFileName(std::string_view fileName) {
    const std::size_t kept = fileName.find_last_not_of(". ");
    fileName = kept == std::string_view::npos ? std::string_view() : fileName.substr(0, kept + 1);
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos) {
        return false;
    }
    const std::string_view type = fileName.substr(dot + 1);
    return std::any_of(kRunnableExtensions.begin(), kRunnableExtensions.end(),
                       [type](std::string_view runnable) { return EqualsNoCase(type, runnable); });
}

}  // namespace vorn
