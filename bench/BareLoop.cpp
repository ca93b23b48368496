// The fetcher's library calls for a search and its downloads, with no window: the floor to beat.
//
// Usage: bare_loop.exe HOST PORT USER PASSWORD MODULE QUERY ARCHIVE
//
// Loads vorndmsclntlib.dll, connects, logs on, opens the archive, searches with the fetcher's
// statement, and for every document found lists its items and downloads those of kind "2000"
// into %TEMP% as VORN_<data id><extension>, each call with the fetcher's arguments and a fresh
// 20000-byte reply buffer. Prints the number of files downloaded; exit status 1 on any failure.
#include <windows.h>

#include <array>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "archive/VornLibrary.h"
#include "archive/clsVornArchive.h"
#include "core/Text.h"
#include "fetch/SearchStatement.h"

namespace {

using vorn::VornFn;

// The copies the library may write into, made for one call each, as the fetcher makes them.
struct Arg {
    explicit Arg(std::string text) : bytes(std::move(text)) {}
    // The text stays writable and null-terminated, but the pointer is good only while this Arg
    // lives, so each call below uses a named local.
    char* get() { return bytes.data(); }
    std::string bytes;
};

struct Reply {
    // Filled with spaces to exactly kReplyLength, the length that goes with the buffer in each
    // call.
    std::string bytes = std::string(static_cast<std::size_t>(vorn::kReplyLength), ' ');
    char* get() { return bytes.data(); }
    // Cuts at the first null, so "D1", a null and trailing spaces give "D1". With no null in the
    // buffer, find returns npos and the whole of it comes back, spaces included.
    [[nodiscard]] std::string Text() const { return bytes.substr(0, bytes.find('\0')); }
};

// A table of the library's exports, indexed by the value of VornFn: kVornFnNames must list the
// names in the enum's order, or a call would reach the wrong export. It does not own the module,
// which main leaves loaded until the process ends.
class Library {
public:
    explicit Library(HMODULE module) {
        for (std::size_t i = 0; i < table_.size(); ++i) {
            // NOLINTBEGIN(cppcoreguidelines-pro-type-reinterpret-cast): a generic pointer
            table_.at(i) = reinterpret_cast<vorn::VornAnyFn>(
                reinterpret_cast<void (*)()>(GetProcAddress(module, vorn::kVornFnNames.at(i))));
            // NOLINTEND(cppcoreguidelines-pro-type-reinterpret-cast)
            if (table_.at(i) == nullptr) {
                std::cerr << "bare_loop: no export " << vorn::kVornFnNames.at(i) << "\n";
                // Stopping here means that a Library that exists has no null entry, so Get needs
                // no check.
                std::exit(1);
            }
        }
    }
    // F picks both the slot and the signature at compile time, so a pointer is called only through
    // the type that VornFnType gives for that slot.
    template <VornFn F>
    typename vorn::VornFnType<F>::type Get() const {
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): back to the typed pointer
        return reinterpret_cast<typename vorn::VornFnType<F>::type>(
            table_.at(static_cast<std::size_t>(F)));
    }

    // One result line, or "" at the end of the listing.
    [[nodiscard]] std::string NextLine() const {
        Reply reply;
        // Callers stop at the first empty string, so an empty line ends a listing just as a
        // negative return does.
        if (Get<VornFn::GetNextLine2>()(reply.get(), vorn::kReplyLength) < 0) {
            return {};
        }
        return reply.Text();
    }

private:
    std::array<vorn::VornAnyFn, static_cast<std::size_t>(VornFn::Count)> table_{};
};

// The reason is asked of the library itself, so this serves only failures after the table is
// filled; earlier ones are reported by main. It does not return, so code after a failed check can
// rely on the call having worked.
[[noreturn]] void Fail(const Library& lib, const char* what) {
    Reply reply;
    lib.Get<VornFn::GetLastErrorMsg>()(reply.get(), vorn::kReplyLength);
    std::cerr << "bare_loop: " << what << " failed: " << reply.Text() << "\n";
    std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 8) {
        std::cerr << "Usage: bare_loop.exe HOST PORT USER PASSWORD MODULE QUERY ARCHIVE\n";
        return 1;
    }
    // Skips the program name: a[0] is HOST, a[5] is QUERY and a[6] is ARCHIVE.
    const std::vector<std::string> a(argv + 1, argv + argc);
    HMODULE module = LoadLibraryW(L"vorndmsclntlib.dll");
    if (module == nullptr) {
        std::cerr << "bare_loop: vorndmsclntlib.dll not found\n";
        return 1;
    }
    const Library lib(module);
    std::array<char, MAX_PATH> temp{};
    const DWORD tempLength = GetEnvironmentVariableA("TEMP", temp.data(), MAX_PATH);
    // The call returns 0 when TEMP is unset and the size it needs when the buffer is too small;
    // both leave the folder empty instead of reading past the array.
    const std::string folder(temp.data(), tempLength < MAX_PATH ? tempLength : 0);

    Arg host(a[0]);
    std::int32_t port = 0;
    if (std::from_chars(a[1].data(), a[1].data() + a[1].size(), port).ec != std::errc{}) {
        std::cerr << "bare_loop: the port is not a number\n";
        return 1;
    }
    // The address must be set before Start, and a refusal skips Start. The two report differently:
    // a negative value is failure for the first, anything but 0 for the second.
    if (lib.Get<VornFn::SetConnectInfo>()(host.get(), port) < 0 ||
        lib.Get<VornFn::Start>()() != 0) {
        Fail(lib, "connect");
    }
    {
        Arg user(a[2]);
        Arg password(a[3]);
        Arg moduleName(a[4]);
        Reply reply;
        if (lib.Get<VornFn::Login2>()(user.get(), password.get(), moduleName.get(), reply.get(),
                                      vorn::kReplyLength) < 0) {
            Fail(lib, "log-on");
        }
    }
    std::int32_t archive = 0;
    {
        Arg name(a[6]);
        Reply reply;
        // A result of 0 or more is the archive's handle, which the search, the document calls and
        // CloseArchiv take.
        archive = lib.Get<VornFn::OpenArchiv>()(name.get(), 9, reply.get(), vorn::kReplyLength);
        if (archive < 0) {
            Fail(lib, "open archive");
        }
    }
    std::vector<std::string> documents;
    {
        Arg statement(vorn::SearchStatement(a[5], a[6]));
        Arg fields(vorn::kSearchFields);
        Reply reply;
        if (lib.Get<VornFn::SearchDocs4>()(archive, statement.get(), fields.get(), 4, 20,
                                           reply.get(), vorn::kReplyLength) < 0) {
            Fail(lib, "search");
        }
        // The first line is read and dropped; documents begin with the second. If the first is
        // already empty, no more is read.
        if (!lib.NextLine().empty()) {
            for (std::string line = lib.NextLine(); !line.empty(); line = lib.NextLine()) {
                // The id is the text before the first tab: "D1\t1\t0" gives "D1", and a line
                // without a tab is taken whole. GetNextLine2 is not told which listing to read, so
                // the ids are all collected before ListDocData starts another one.
                documents.push_back(line.substr(0, line.find('\t')));
            }
        }
    }
    int downloaded = 0;
    for (const std::string& id : documents) {
        Arg documentId(id);
        Reply openReply;
        const std::int32_t document = lib.Get<VornFn::OpenDoc>()(
            archive, documentId.get(), 1, openReply.get(), vorn::kReplyLength);
        if (document < 0) {
            // A document that does not open is passed over and the run goes on with the next.
            continue;
        }
        Reply listReply;
        if (lib.Get<VornFn::ListDocData>()(document, listReply.get(), vorn::kReplyLength) >= 0) {
            std::vector<std::string> paths;
            std::vector<std::string> dataIds;
            for (std::string line = lib.NextLine(); !line.empty(); line = lib.NextLine()) {
                const std::vector<std::string> f = vorn::SplitTabFields(line);
                // The size test comes first, so that f[4] exists when it is compared.
                if (f.size() < 5 || f[4] != "2000") {
                    continue;
                }
                const std::size_t dot = f[3].rfind('.');
                dataIds.push_back(f[0]);
                // The line "101\t1\t0\tpage1.tif\t2000" becomes VORN_101.tif. Only the part from
                // the last dot is kept, and a name without a dot gets .TIF.
                paths.push_back(folder + "\\VORN_" + f[0] +
                                (dot == std::string::npos ? ".TIF" : f[3].substr(dot)));
            }
            // Downloads wait until the item listing has been read to its end; paths and dataIds
            // share one index.
            for (std::size_t i = 0; i < paths.size(); ++i) {
                Arg dataId(dataIds[i]);
                Arg fileName(paths[i]);
                Reply reply;
                // Here 0 is not a success either, unlike in the listing and search calls.
                if (lib.Get<VornFn::GetDataFile>()(document, dataId.get(), fileName.get(),
                                                   reply.get(), vorn::kReplyLength) > 0) {
                    ++downloaded;
                }
            }
        }
        Reply closeReply;
        // Reached even when the listing failed, since the document is open by then. Document,
        // archive and session are closed in the reverse order of their opening.
        lib.Get<VornFn::CloseDoc>()(archive, document, closeReply.get(), vorn::kReplyLength);
    }
    Reply closeReply;
    lib.Get<VornFn::CloseArchiv>()(archive, closeReply.get(), vorn::kReplyLength);
    lib.Get<VornFn::Stop>()();
    // The count is all that goes to standard output; messages go to standard error, so a caller
    // can read the number alone.
    std::cout << downloaded << "\n";
    return 0;
}
