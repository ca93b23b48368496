// The fake library's exported functions, its module source for the loader, and its script.
#include "tests/support/FakeVornLibrary.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

#include "tests/support/FakeExportTable.h"

namespace vorn::test {
namespace {

// The exported functions are plain functions, so they find their fake through this pointer.
FakeVornLibrary* g_active = nullptr;

constexpr std::string_view kPrefix = "vorndms";

// The cut goes by the length of kPrefix alone and does not check the letters: with its seven
// characters off, a name such as vorndmsStart gives Start. A name shorter than that would make
// substr throw.
std::string ShortName(VornFn fn) {
    return std::string(
        std::string_view(kVornFnNames.at(static_cast<std::size_t>(fn))).substr(kPrefix.size()));
}

// The system's ANSI code page: Windows-1252, or UTF-8 (65001) when the script says so.
std::string ToAnsi(std::string_view sUtf8) {
    // The script is read at every conversion, so a test may switch the code page between calls.
    // With no fake alive the text is converted as Windows-1252.
    return g_active != nullptr && g_active->script.ansiIsUtf8 ? std::string(sUtf8)
                                                              : Utf8ToCp1252(sUtf8);
}
std::string FromAnsi(std::string_view sAnsi) {
    return g_active != nullptr && g_active->script.ansiIsUtf8 ? std::string(sAnsi)
                                                              : Cp1252ToUtf8(sAnsi);
}

// The argument must be a NUL-terminated string, never null, since its length is found by scanning
// for the NUL.
std::string Text(const char* sAnsi) { return FromAnsi(sAnsi); }

// Writes a reply the way the library does: NUL-terminated, cut to fit.
void WriteReply(char* pReply, std::int32_t lLength, const std::string& sUtf8) {
    // With a length of 0 the subtraction below would wrap to a huge size and the copy would run
    // past the caller's buffer.
    if (pReply == nullptr || lLength <= 0) {
        return;
    }
    const std::string ansi = ToAnsi(sUtf8);
    // The last byte is kept for the NUL: "abcdef" into a length of 4 copies "abc" and puts the NUL
    // at index 3. The cut counts converted bytes, so under UTF-8 it can split a character.
    const std::size_t count = std::min(ansi.size(), static_cast<std::size_t>(lLength) - 1);
    std::memcpy(pReply, ansi.data(), count);
    pReply[count] = '\0';
}

// Holds no state of its own: each answer comes from the active fake's script at the time of the
// call.
class FakeModule : public VornModule {
public:
    bool Load(VornLoadFailure& why) override {
        if (g_active == nullptr || g_active->script.libraryMissing) {
            why = {126, "The specified module could not be found."};
            return false;
        }
        return true;
    }
    // Defined further down, because building the table needs the complete FakeVornExports.
    VornAnyFn Find(const char* sName) override;
    [[nodiscard]] std::string ToAnsi(std::string_view sUtf8) const override {
        // The qualified name is needed: a plain ToAnsi would find this member and call itself
        // without end.
        return vorn::test::ToAnsi(sUtf8);
    }
    [[nodiscard]] std::string FromAnsi(std::string_view sAnsi) const override {
        return vorn::test::FromAnsi(sAnsi);
    }
};

}  // namespace

// The functions behind the export table. They turn text arguments back into UTF-8, take a result
// from the script and log the call through Record. They may be called only while a FakeVornLibrary
// is alive, since Fake() dereferences g_active unchecked.
struct FakeVornExports {
    static FakeVornLibrary& Fake() { return *g_active; }

    static std::int32_t VORN_CALL SetConnectInfo(char* sHost, std::int32_t lPort) {
        return Fake().Record(VornFn::SetConnectInfo, {Text(sHost), std::to_string(lPort)},
                             Fake().NextResult(VornFn::SetConnectInfo));
    }
    static std::int32_t VORN_CALL Start() {
        return Fake().Record(VornFn::Start, {}, Fake().NextResult(VornFn::Start));
    }
    static std::int32_t VORN_CALL Login2(char* sUser, char* sPassword, char* sModule,
                                         char* /*pReply*/, std::int32_t /*lLength*/) {
        return Fake().Record(VornFn::Login2, {Text(sUser), Text(sPassword), Text(sModule)},
                             Fake().NextResult(VornFn::Login2));
    }
    static std::int32_t VORN_CALL OpenArchiv(char* sArchive, std::int32_t lFlags, char* /*pReply*/,
                                             std::int32_t /*lLength*/) {
        return Fake().Record(VornFn::OpenArchiv, {Text(sArchive), std::to_string(lFlags)},
                             Fake().NextResult(VornFn::OpenArchiv));
    }
    static std::int32_t VORN_CALL SearchDocs4(std::int32_t lArchive, char* sSearch, char* sFields,
                                              std::int32_t lFlags, std::int32_t lMaxDocs,
                                              char* /*pReply*/, std::int32_t /*lLength*/) {
        // The result is taken before recording because it decides about the listing: a negative
        // one leaves the lines of an earlier listing in place for GetNextLine2.
        const std::int32_t result = Fake().NextResult(VornFn::SearchDocs4);
        if (result >= 0) {
            Fake().StartListing(Fake().script.searchLines, Fake().script.searchEndless);
        }
        return Fake().Record(VornFn::SearchDocs4,
                             {std::to_string(lArchive), Text(sSearch), Text(sFields),
                              std::to_string(lFlags), std::to_string(lMaxDocs)},
                             result);
    }
    static std::int32_t VORN_CALL GetNextLine2(char* pReply, std::int32_t lLength) {
        std::string line;
        // The end of a listing comes as a failed call, one of the two ways a library may say it.
        const std::int32_t result = Fake().NextLine(line) ? 0 : -1;
        // At the end of a listing the line is empty, so the caller's buffer is overwritten with an
        // empty string and holds no stale line. Results scripted for GetNextLine2 are not
        // consulted.
        WriteReply(pReply, lLength, line);
        return Fake().Record(VornFn::GetNextLine2, {}, result);
    }
    static std::int32_t VORN_CALL OpenDoc(std::int32_t lArchive, char* sDocumentId,
                                          std::int32_t lFlags, char* /*pReply*/,
                                          std::int32_t /*lLength*/) {
        const std::string id = Text(sDocumentId);
        return Fake().Record(VornFn::OpenDoc,
                             {std::to_string(lArchive), id, std::to_string(lFlags)},
                             Fake().OpenDocument(id));
    }
    static std::int32_t VORN_CALL ListDocData(std::int32_t lDocument, char* /*pReply*/,
                                              std::int32_t /*lLength*/) {
        return Fake().Record(VornFn::ListDocData, {std::to_string(lDocument)},
                             Fake().ListDocument(lDocument));
    }
    static std::int32_t VORN_CALL GetDataFile(std::int32_t lDocument, char* sDataId,
                                              char* sFileName, char* /*pReply*/,
                                              std::int32_t /*lLength*/) {
        const std::string dataId = Text(sDataId);
        const auto& scripted = Fake().script.dataFileResults;
        const auto it = scripted.find(dataId);
        // Results go by data id, not by call number, so repeated calls for one id get the same
        // answer; an id that is not scripted gets 1.
        return Fake().Record(VornFn::GetDataFile,
                             {std::to_string(lDocument), dataId, Text(sFileName)},
                             it == scripted.end() ? 1 : it->second);
    }
    static std::int32_t VORN_CALL CloseDoc(std::int32_t lArchive, std::int32_t lDocument,
                                           char* /*pReply*/, std::int32_t /*lLength*/) {
        return Fake().Record(VornFn::CloseDoc,
                             {std::to_string(lArchive), std::to_string(lDocument)},
                             Fake().NextResult(VornFn::CloseDoc));
    }
    static std::int32_t VORN_CALL CloseArchiv(std::int32_t lArchive, char* /*pReply*/,
                                              std::int32_t /*lLength*/) {
        return Fake().Record(VornFn::CloseArchiv, {std::to_string(lArchive)},
                             Fake().NextResult(VornFn::CloseArchiv));
    }
    static std::int32_t VORN_CALL Stop() {
        return Fake().Record(VornFn::Stop, {}, Fake().NextResult(VornFn::Stop));
    }
    static std::int32_t VORN_CALL GetLastErrorMsg(char* pReply, std::int32_t lLength) {
        WriteReply(pReply, lLength, Fake().script.lastError);
        return Fake().Record(VornFn::GetLastErrorMsg, {},
                             Fake().NextResult(VornFn::GetLastErrorMsg));
    }
};

namespace {

VornAnyFn FakeModule::Find(const char* sName) {
    // Built once and shared by successive fakes, which works because it holds only function
    // pointers; what differs between fakes, such as missingExports, is checked at each call.
    static const ExportTable kExports = MakeExportTable<FakeVornExports>();
    if (g_active == nullptr || g_active->script.missingExports.contains(sName)) {
        return nullptr;
    }
    return FindExport(kExports, sName);
}

}  // namespace

// Only one fake may be alive at a time, as a second would take over g_active and clear it when
// destroyed. The pointer is set before the module is installed, so the module never meets the
// loader without its fake.
FakeVornLibrary::FakeVornLibrary(Timeline& timeline) : timeline_(timeline) {
    g_active = this;
    VornLibraryLoader::Instance().Install(std::make_unique<FakeModule>());
}

// Undoes the constructor in reverse: the module is replaced while g_active still points to a live
// fake.
FakeVornLibrary::~FakeVornLibrary() {
    VornLibraryLoader::Instance().Install(nullptr);
    g_active = nullptr;
}

std::vector<std::vector<std::string>> FakeVornLibrary::ArgsOf(VornFn fn) const {
    std::vector<std::vector<std::string>> out;
    for (const LibraryCall& call : calls) {
        if (call.fn == fn) {
            out.push_back(call.args);
        }
    }
    return out;
}

std::size_t FakeVornLibrary::CountOf(VornFn fn) const {
    return static_cast<std::size_t>(std::count_if(
        calls.begin(), calls.end(), [fn](const LibraryCall& c) { return c.fn == fn; }));
}

std::vector<std::string> FakeVornLibrary::Names() const {
    std::vector<std::string> out;
    out.reserve(calls.size());
    for (const LibraryCall& call : calls) {
        out.push_back(ShortName(call.fn));
    }
    return out;
}

// Logs one call twice: as a timeline event without the result, such as "lib:CloseDoc(1,5)", and in
// calls with the result. The event must be built first, since args is moved from afterwards.
std::int32_t FakeVornLibrary::Record(VornFn fn, std::vector<std::string> args,
                                     std::int32_t result) {
    std::string event = "lib:" + ShortName(fn) + "(";
    for (std::size_t i = 0; i < args.size(); ++i) {
        event += (i == 0 ? "" : ",") + args[i];
    }
    event += ")";
    timeline_.Add(std::move(event));
    calls.push_back({fn, std::move(args), result});
    return result;
}

// Results are used in order and the last one repeats: with {0, -1} the calls get 0, -1, -1. A
// function without scripted results gets 0, though its calls are still counted.
std::int32_t FakeVornLibrary::NextResult(VornFn fn) {
    const std::size_t n = callCounts_[fn]++;
    const auto it = script.results.find(fn);
    if (it == script.results.end() || it->second.empty()) {
        return 0;
    }
    return it->second.at(std::min(n, it->second.size() - 1));
}

std::int32_t FakeVornLibrary::OpenDocument(const std::string& sDocumentId) {
    const auto it = script.documents.find(sDocumentId);
    // An id that is not scripted opens under the default handle of FakeDocument, so a second such
    // id replaces the first in openDocuments_. A negative handle is a failed open and is not
    // remembered.
    const std::int32_t handle =
        it == script.documents.end() ? FakeDocument{}.handle : it->second.handle;
    if (handle >= 0) {
        openDocuments_[handle] = sDocumentId;
    }
    return handle;
}

std::int32_t FakeVornLibrary::ListDocument(std::int32_t lDocument) {
    const auto open = openDocuments_.find(lDocument);
    if (open == openDocuments_.end()) {
        return -1;  // not an open document
    }
    const auto it = script.documents.find(open->second);
    if (it == script.documents.end()) {
        // An open document without a script lists successfully but has no lines, so the next
        // GetNextLine2 reports the end at once.
        StartListing({});
        return 0;
    }
    if (it->second.listResult >= 0) {
        StartListing(it->second.listing, it->second.endless);
    }
    return it->second.listResult;
}

void FakeVornLibrary::StartListing(const std::vector<std::string>& lines, bool endless) {
    pending_ = lines;
    nextPending_ = 0;
    // An empty list is never endless, because NextLine would then have no last line to repeat.
    endless_ = endless && !lines.empty();
}

bool FakeVornLibrary::NextLine(std::string& line) {
    const std::size_t end = endless_ ? kEndlessLines : pending_.size();
    if (nextPending_ >= end) {
        line.clear();
        return false;
    }
    // The index stops at the last line while the counter runs on: an endless {"a", "b"} gives a,
    // b, b and so on until kEndlessLines lines are out. An empty list has already returned above,
    // so size() - 1 cannot wrap.
    line = pending_[std::min(nextPending_++, pending_.size() - 1)];
    return true;
}

}  // namespace vorn::test
