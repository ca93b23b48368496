// Each operation makes its library call with per-call ANSI copies and a fresh reply buffer.
#include "archive/clsVornArchive.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <limits>
#include <new>
#include <optional>
#include <string_view>

#include "archive/VornLibrary.h"
#include "core/Text.h"
#include "core/VornTexts.h"
#include "core/Wipe.h"

namespace vorn {
namespace {

// Returned when a call cannot reach the library: negative, so callers see a failure, not the
// 0 that would read as success.
constexpr std::int32_t kLocalFailure = -1;

VornLibraryLoader& Library() { return VornLibraryLoader::Instance(); }

// A NUL-terminated ANSI copy of a text, made for one call; whatever the library writes into it
// is discarded with it, wiped first: the log-on's copy holds the password.
class AnsiArg {
public:
    explicit AnsiArg(const std::string& sText) : bytes_(Library().ToAnsi(sText)) {}
    AnsiArg(const AnsiArg&) = delete;
    AnsiArg& operator=(const AnsiArg&) = delete;
    AnsiArg(AnsiArg&&) = delete;
    AnsiArg& operator=(AnsiArg&&) = delete;
    ~AnsiArg() { Wipe(bytes_); }
    char* get() { return bytes_.data(); }

private:
    std::string bytes_;
};

// 20000 spaces and a closing NUL, on the stack: a fresh area for every call costs no heap
// allocation, which a long listing would otherwise pay on every line.
class ReplyBuffer {
public:
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-member-init): filled here, not zeroed first
    ReplyBuffer() {
        std::fill_n(bytes_.begin(), kReplyLength, ' ');
        bytes_.back() = '\0';
    }
    ReplyBuffer(const ReplyBuffer&) = delete;
    ReplyBuffer& operator=(const ReplyBuffer&) = delete;
    ReplyBuffer(ReplyBuffer&&) = delete;
    ReplyBuffer& operator=(ReplyBuffer&&) = delete;
    ~ReplyBuffer() = default;
    char* get() { return bytes_.data(); }
    // The reply up to its first NUL, or nothing when the library wrote none into the area.
    [[nodiscard]] std::optional<std::string> Text() const {
        const std::string_view area(bytes_.data(), kReplyLength);
        const auto end = area.find('\0');
        if (end == std::string_view::npos) {
            return std::nullopt;
        }
        return Library().FromAnsi(area.substr(0, end));
    }

private:
    std::array<char, static_cast<std::size_t>(kReplyLength) + 1> bytes_;
};

// Leaves the description of the failure in flight with the loader; only inside a catch block.
void RecordCurrentFailure() noexcept {
    try {
        try {
            throw;
        } catch (const std::bad_alloc&) {
            Library().SetLocalFailure(texts::kNoMemoryForCall);
        } catch (...) {
            Library().SetLocalFailure(texts::kCallFailed);
        }
    } catch (...) {
        // Not even the description could be kept; the caller's result still says it failed.
    }
}

// Resolves F and runs `call` with it; a local failure (missing library or export, no memory)
// gives kLocalFailure and leaves its description with the loader. `call` gets the export
// wrapped so that the library call alone, not the conversions around it, counts as in progress.
template <VornFn F, typename Call>
std::int32_t CallLibrary(Call&& call) {
    try {
        auto fn = Library().Get<F>();
        if (fn == nullptr) {
            return kLocalFailure;
        }
        Library().ClearLocalFailure();
        return call([fn](auto... args) {
            const VornLibraryLoader::CallScope inProgress(F);
            return fn(args...);
        });
    } catch (...) {
        RecordCurrentFailure();
    }
    return kLocalFailure;
}

// The reply of a text-returning call, or "" when the result is negative or the reply is not
// NUL-terminated within its 20000 bytes.
template <VornFn F>
std::string ReplyText() {
    try {
        ReplyBuffer reply;
        const std::int32_t result =
            CallLibrary<F>([&](auto fn) { return fn(reply.get(), kReplyLength); });
        if (result < 0) {
            return {};
        }
        return reply.Text().value_or(std::string{});
    } catch (...) {
        RecordCurrentFailure();
        return {};
    }
}

// The port as a signed 32-bit number: blanks around it allowed, an optional sign, digits only.
std::optional<std::int32_t> ParsePort(std::string_view text) {
    text = TrimAnyOf(text, " \t");
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    for (const char c : text) {
        if (std::isdigit(static_cast<unsigned char>(c)) == 0) {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
        if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) {
            return std::nullopt;
        }
    }
    value = negative ? -value : value;
    if (value > std::numeric_limits<std::int32_t>::max() ||
        value < std::numeric_limits<std::int32_t>::min()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

}  // namespace

std::int32_t clsVornArchive::Connect(const std::string& sHost, const std::string& sPort) {
    const std::optional<std::int32_t> port = ParsePort(sPort);
    if (!port) {
        Library().SetLocalFailure(texts::kPortNotNumber);
        return kLocalFailure;
    }
    const std::int32_t result = CallLibrary<VornFn::SetConnectInfo>([&](auto fn) {
        AnsiArg host(sHost);
        return fn(host.get(), *port);
    });
    if (result < 0) {
        return result;
    }
    return CallLibrary<VornFn::Start>([](auto fn) { return fn(); });
}

std::int32_t clsVornArchive::Login(const std::string& sUserName, const std::string& sPassword,
                                   const std::string& sModule) {
    return CallLibrary<VornFn::Login2>([&](auto fn) {
        AnsiArg user(sUserName);
        AnsiArg password(sPassword);
        AnsiArg module(sModule);
        ReplyBuffer reply;
        return fn(user.get(), password.get(), module.get(), reply.get(), kReplyLength);
    });
}

std::int32_t clsVornArchive::OpenArchive(const std::string& sArchive, std::int32_t lFlags) {
    return CallLibrary<VornFn::OpenArchiv>([&](auto fn) {
        AnsiArg archive(sArchive);
        ReplyBuffer reply;
        return fn(archive.get(), lFlags, reply.get(), kReplyLength);
    });
}

std::int32_t clsVornArchive::OpenDocument(std::int32_t lArchive, const std::string& sDocumentId,
                                          std::int32_t lFlags) {
    return CallLibrary<VornFn::OpenDoc>([&](auto fn) {
        AnsiArg documentId(sDocumentId);
        ReplyBuffer reply;
        return fn(lArchive, documentId.get(), lFlags, reply.get(), kReplyLength);
    });
}

std::int32_t clsVornArchive::ListDocumentDatas(std::int32_t lDocument) {
    return CallLibrary<VornFn::ListDocData>([&](auto fn) {
        ReplyBuffer reply;
        return fn(lDocument, reply.get(), kReplyLength);
    });
}

std::int32_t clsVornArchive::QueryDocuments(std::int32_t lArchive, const std::string& sSearch,
                                            const std::string& sFields, std::int32_t lFlags,
                                            std::int32_t lMaxDocs) {
    return CallLibrary<VornFn::SearchDocs4>([&](auto fn) {
        AnsiArg search(sSearch);
        AnsiArg fields(sFields);
        ReplyBuffer reply;
        return fn(lArchive, search.get(), fields.get(), lFlags, lMaxDocs, reply.get(),
                  kReplyLength);
    });
}

std::int32_t clsVornArchive::GetDataFile(std::int32_t lDocument, const std::string& sDataId,
                                         const std::string& sFileName) {
    return CallLibrary<VornFn::GetDataFile>([&](auto fn) {
        AnsiArg dataId(sDataId);
        AnsiArg fileName(sFileName);
        ReplyBuffer reply;
        return fn(lDocument, dataId.get(), fileName.get(), reply.get(), kReplyLength);
    });
}

std::int32_t clsVornArchive::CloseDocument(std::int32_t lArchive, std::int32_t lDocument) {
    return CallLibrary<VornFn::CloseDoc>([&](auto fn) {
        ReplyBuffer reply;
        return fn(lArchive, lDocument, reply.get(), kReplyLength);
    });
}

std::int32_t clsVornArchive::CloseArchive(std::int32_t lArchive) {
    return CallLibrary<VornFn::CloseArchiv>([&](auto fn) {
        ReplyBuffer reply;
        return fn(lArchive, reply.get(), kReplyLength);
    });
}

std::int32_t clsVornArchive::Disconnect() {
    return CallLibrary<VornFn::Stop>([](auto fn) { return fn(); });
}

std::string clsVornArchive::GetLastErrorMessage() {
    // A failure that never reached the library is described by the loader, not by whatever
    // the library last said.
    if (const auto& local = Library().LocalFailure(); local) {
        return *local;
    }
    std::string text = ReplyText<VornFn::GetLastErrorMsg>();
    if (const auto& local = Library().LocalFailure(); text.empty() && local) {
        return *local;  // the message function itself could not be reached
    }
    return text;
}

std::string clsVornArchive::GetNextLine() {
    std::string line = ReplyText<VornFn::GetNextLine2>();
    // Most lines hold no CR: a search for one is far cheaper than rewriting every byte.
    if (line.find('\r') != std::string::npos) {
        line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
    }
    return line;
}

}  // namespace vorn
