// A fake client library's export table, built from the one list of the library's functions.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "archive/VornLibrary.h"

namespace vorn::test {

// The exports of a fake library, by VornFn index.
using ExportTable = std::array<VornAnyFn, static_cast<std::size_t>(VornFn::Count)>;

// Takes exactly the loader's type, so a fake whose signature differs does not compile.
template <typename Pfn>
VornAnyFn Erased(Pfn fn) {
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the loader's generic pointer
    return reinterpret_cast<VornAnyFn>(fn);
}

// The table of Exports::SetConnectInfo, Exports::Start, ...: a static function of Exports for
// every function of the list, under its name without the export prefix.
template <typename Exports>
ExportTable MakeExportTable() {
    return {
// NOLINTNEXTLINE(cppcoreguidelines-macro-usage): one entry per function of the list
#define VORN_FAKE_EXPORT(name, result, parameters) Erased<Pfn##name>(&Exports::name),
        VORN_FUNCTIONS(VORN_FAKE_EXPORT)
#undef VORN_FAKE_EXPORT
    };
}

// The export of the given exported name, or nullptr.
inline VornAnyFn FindExport(const ExportTable& table, std::string_view sName) {
    for (std::size_t i = 0; i < kVornFnNames.size(); ++i) {
        if (sName == kVornFnNames.at(i)) {
            return table.at(i);
        }
    }
    return nullptr;
}

}  // namespace vorn::test
