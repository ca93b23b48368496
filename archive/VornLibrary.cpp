// The lazy loader of the archive client library.
#include "archive/VornLibrary.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "core/Cp1252.h"
#include "core/VornTexts.h"

namespace vorn {

// Resolve turns a VornFn index into an export's address, from table_ if it is there, else through
// module_, which must load before it can find. Failures come back as null with the reason in
// localFailure_. Install resets all three together, while CallScope separately publishes the name
// of the running export.
VornLibraryLoader& VornLibraryLoader::Instance() {
    // The one piece of process-wide mutable state: the library is loaded once per process.
    static VornLibraryLoader loader;
    return loader;
}

void VornLibraryLoader::Install(std::unique_ptr<VornModule> module) {
    module_ = std::move(module);
    table_.fill(nullptr);
    localFailure_.reset();
}

VornAnyFn VornLibraryLoader::Resolve(VornFn fn) {
    const auto index = static_cast<std::size_t>(fn);
    if (table_.at(index) != nullptr) {
        return table_.at(index);
    }
    VornLoadFailure why;
    if (!module_ || !module_->Load(why)) {
        SetLocalFailure(LibraryNotLoadedText(why));
        return nullptr;
    }
    VornAnyFn found = module_->Find(kVornFnNames.at(index));
    if (found == nullptr) {
        std::string text(texts::kLibraryFailurePrefix);
        text += kLibraryFileName;
        text += texts::kNoFunctionTail;
        text += kVornFnNames.at(index);
        text += '.';
        SetLocalFailure(std::move(text));
        return nullptr;
    }
    table_.at(index) = found;
    return found;
}

std::string LibraryNotLoadedText(const VornLoadFailure& why) {
    std::string text(texts::kLibraryFailurePrefix);
    text += kLibraryFileName;
    text += texts::kNotLoadedTail;
    if (!why.text.empty()) {
        // Windows formats its text without inserts, so "%1" stands where the file's name
        // belongs. Only this box fills it, and only with the name the program looked for.
        std::string reason = why.text;
        constexpr std::string_view kInsert = "%1";
        const std::string_view name = kLibraryFileName;
        for (std::size_t at = reason.find(kInsert); at != std::string::npos;
             at = reason.find(kInsert, at + name.size())) {
            reason.replace(at, kInsert.size(), name);
        }
        text += ' ';
        text += reason;
    }
    if (why.code == kErrorBadExeFormat || why.code == kErrorExeMachineTypeMismatch) {
        text += sizeof(void*) == 4 ? texts::kArchitecture32 : texts::kArchitecture64;
    }
    return text;
}

VornLibraryLoader::CallScope::CallScope(VornFn fn) {
    Instance().callInProgress_.store(kVornFnNames.at(static_cast<std::size_t>(fn)));
}

// Stores null rather than the previous name, so scopes must not nest.
VornLibraryLoader::CallScope::~CallScope() { Instance().callInProgress_.store(nullptr); }

// Before Install there is no system code page to ask, so Windows-1252 stands in.
std::string VornLibraryLoader::ToAnsi(std::string_view sUtf8) const {
    return module_ ? module_->ToAnsi(sUtf8) : Utf8ToCp1252(sUtf8);
}

std::string VornLibraryLoader::FromAnsi(std::string_view sAnsi) const {
    return module_ ? module_->FromAnsi(sAnsi) : Cp1252ToUtf8(sAnsi);
}

}  // namespace vorn
