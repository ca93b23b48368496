// The path bounds, counted in the form the library and the file system see.
#include "archive/LibraryPath.h"

#include <string>

#include "archive/VornLibrary.h"
#include "core/Utf8.h"

namespace vorn {
namespace {

// UTF-16 units of a UTF-8 text; an invalid byte counts as the one unit it is replaced by.
std::size_t Utf16Units(std::string_view utf8) {
    std::size_t units = 0;
    for (std::size_t at = 0; at < utf8.size();) {
        const Utf8Char one = DecodeUtf8At(utf8, at);
        units += one.code >= 0x10000 ? 2 : 1;
        at += one.length == 0 ? 1 : one.length;
    }
    return units;
}

}  // namespace

bool FitsLibraryPath(std::string_view sPath) {
    const VornLibraryLoader& library = VornLibraryLoader::Instance();
    // The name is split off the UTF-8 text: in a double-byte code page a trail byte may be "\".
    const std::size_t separator = sPath.find_last_of("\\/");
    const std::string_view name =
        separator == std::string_view::npos ? sPath : sPath.substr(separator + 1);
    return library.ToAnsi(sPath).size() + 1 <= kMaxPathBytes &&
           Utf16Units(library.FromAnsi(library.ToAnsi(name))) <= kMaxFileNameUnits;
}

}  // namespace vorn
