// A scriptable stand-in for the archive client library that records every call it receives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "archive/VornLibrary.h"
#include "core/Cp1252.h"
#include "tests/support/FakePlatform.h"

namespace vorn::test {

// What the library does with one document, found by the id that vorndmsOpenDoc receives.
struct FakeDocument {
    std::int32_t handle = 1;           // vorndmsOpenDoc's result; negative: it does not open
    std::int32_t listResult = 0;       // vorndmsListDocData's result
    std::vector<std::string> listing;  // lines delivered after a listing that did not fail
    bool endless = false;              // the listing never ends (see kEndlessLines)
};

// An endless listing repeats its last line. It ends after this many lines all the same, so that
// a run that does not stop at its own bound fails its test rather than hanging it.
inline constexpr std::size_t kEndlessLines = 200000;

// The answers. Texts are UTF-8; they cross the library boundary in Windows-1252, or unchanged
// with ansiIsUtf8.
struct FakeVornScript {
    // The system's ANSI code page is 65001 (UTF-8), so that any character can cross.
    bool ansiIsUtf8 = false;
    bool libraryMissing = false;           // Load fails: no function can be reached
    std::set<std::string> missingExports;  // exported names that Find does not deliver
    // Results of the functions not covered below: call n gets element n-1, the last one repeats
    // once the list is used up; a function without an entry returns 0.
    std::map<VornFn, std::vector<std::int32_t>> results;
    std::vector<std::string> searchLines;  // delivered after a search that did not fail
    bool searchEndless = false;            // the search's listing never ends, as `endless`
    // Documents by id; an id without an entry opens with handle 1 and lists nothing.
    std::map<std::string, FakeDocument> documents;
    // vorndmsGetDataFile's result by data id; 1 (downloaded) for an id without an entry.
    std::map<std::string, std::int32_t> dataFileResults;
    std::string lastError;  // written by vorndmsGetLastErrorMsg
};

// One call as it reached the library: integers in decimal, texts decoded to UTF-8, reply
// buffers left out.
struct LibraryCall {
    VornFn fn;
    std::vector<std::string> args;
    std::int32_t result;
};

// While alive, the process's library loader reaches this fake; afterwards it finds no library.
// Each call is also added to the timeline as "lib:<exported name>(<args joined by ,>)".
// One instance at a time.
class FakeVornLibrary {
public:
    explicit FakeVornLibrary(Timeline& timeline);
    FakeVornLibrary(const FakeVornLibrary&) = delete;
    FakeVornLibrary& operator=(const FakeVornLibrary&) = delete;
    FakeVornLibrary(FakeVornLibrary&&) = delete;
    FakeVornLibrary& operator=(FakeVornLibrary&&) = delete;
    ~FakeVornLibrary();

    // NOLINTBEGIN(cppcoreguidelines-non-private-member-variables-in-classes): what the tests
    // script and read back
    FakeVornScript script;
    std::vector<LibraryCall> calls;
    // NOLINTEND(cppcoreguidelines-non-private-member-variables-in-classes)

    // The arguments of every call of fn, in call order.
    [[nodiscard]] std::vector<std::vector<std::string>> ArgsOf(VornFn fn) const;
    [[nodiscard]] std::size_t CountOf(VornFn fn) const;
    // The exported names of all calls, in order.
    [[nodiscard]] std::vector<std::string> Names() const;

private:
    friend struct FakeVornExports;

    std::int32_t Record(VornFn fn, std::vector<std::string> args, std::int32_t result);
    std::int32_t NextResult(VornFn fn);
    std::int32_t OpenDocument(const std::string& sDocumentId);
    std::int32_t ListDocument(std::int32_t lDocument);
    void StartListing(const std::vector<std::string>& lines, bool endless = false);
    // The next pending line, or false at the end of the listing.
    bool NextLine(std::string& line);

    Timeline& timeline_;
    std::map<VornFn, std::size_t> callCounts_;
    std::map<std::int32_t, std::string> openDocuments_;  // handle -> document id
    std::vector<std::string> pending_;
    std::size_t nextPending_ = 0;
    bool endless_ = false;
};

}  // namespace vorn::test
