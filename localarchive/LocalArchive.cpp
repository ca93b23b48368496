// The library's behaviour: every call is counted, may meet a planned fault, and is logged.
#include "localarchive/LocalArchive.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <fstream>
#include <limits>
#include <utility>

#include "core/Text.h"
#include "localarchive/TextFiles.h"

namespace vorn::local {
namespace {

// All error results are negative, which keeps them apart from counts and sizes, as those start at
// zero. Call also returns this one for a caught exception and for a planned message that has no
// result of its own.
constexpr std::int32_t kErrState = -1;    // not connected, not logged on, bad handle
constexpr std::int32_t kErrNetwork = -2;  // the server does not answer
constexpr std::int32_t kErrLogon = -3;
constexpr std::int32_t kErrNotFound = -4;  // archive, document or data item
constexpr std::int32_t kErrDatabase = -5;  // the search statement
constexpr std::int32_t kErrFile = -6;      // catalogue or data file

// Digits only: "", "-1" and "1.5" do not count as numbers and are compared as bytes. The length is
// not limited, since nothing is converted to an integer.
bool IsNumber(std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Numbers compare by value, anything else byte by byte.
int CompareValues(std::string_view a, std::string_view b) {
    if (IsNumber(a) && IsNumber(b)) {
        // Without leading zeros the longer number is the larger, so no conversion can overflow:
        // "007" and "12" become "7" and "12", and 1 digit against 2 gives -1. For "000" the search
        // finds nothing and min() takes the full size, leaving an empty string that equals a
        // stripped "0".
        a.remove_prefix(std::min(a.find_first_not_of('0'), a.size()));
        b.remove_prefix(std::min(b.find_first_not_of('0'), b.size()));
        if (a.size() != b.size()) {
            return a.size() < b.size() ? -1 : 1;
        }
    }
    // Digit strings of equal length sort by bytes just as they do by value. A mixed pair such as
    // "12" and "1a" also ends here, with its zeros untouched.
    const int order = a.compare(b);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

// Tabs stand between fields and not after the last one, so an empty last field leaves the line
// ending in a tab.
std::string Join(const std::vector<std::string>& fields) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) {
            line += '\t';
        }
        line += fields[i];
    }
    return line;
}

// One log line per call: tabs and line breaks inside a value must not split it.
std::string Escape(std::string_view s) {
    std::string out;
    for (const char c : s) {
        switch (c) {
            // The backslash is doubled too, so that a logged tab (\t) differs from a value that
            // really holds a backslash and a "t" (\\t).
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\n':
                out += "\\n";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// One asterisk per character, so a log shows that a password came but not which.
std::string Masked(std::string_view sUtf8) {
    // Counts the bytes that are not UTF-8 continuation bytes (binary 10xxxxxx). "é" is C3 A9: C3 &
    // C0 is C0 and counts, A9 & C0 is 80 and does not, so it gives one asterisk.
    const auto characters = std::count_if(sUtf8.begin(), sUtf8.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0U) != 0x80U;
    });
    std::string stars(static_cast<std::size_t>(characters), '*');
    return stars;
}

// Keeps an archive name to one direct subfolder of the archive root: separators, a colon and ".."
// could lead elsewhere, while "" and "." would mean the root itself.
bool IsPlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\:") == std::string_view::npos;
}

// A real access violation, as a faulty library would raise: a write through a null pointer
// that the compiler cannot see to be null, so it can neither drop the write nor replace it.
void RaiseAccessViolation() {
    // The volatile after the star covers the pointer, so its value has to be read at run time; the
    // one before covers the int, so the write has to be carried out.
    volatile int* volatile nowhere = nullptr;
    *nowhere = 1;  // NOLINT(clang-analyzer-core.NullDereference): the fault is the point
}

// A size of 3000000000 becomes 2147483647; a plain cast would turn it negative, which reads as an
// error result.
std::int32_t ClampedSize(std::size_t size) {
    return static_cast<std::int32_t>(
        std::min<std::size_t>(size, std::numeric_limits<std::int32_t>::max()));
}

// The catalogue's index of each column name, or the first name it does not have.
struct ColumnLookup {
    // In the order of the names asked for. When `unknown` is set, this holds just the columns
    // found before that name, so check `unknown` first.
    std::vector<std::size_t> at;
    std::optional<std::string> unknown;
};

ColumnLookup LookUpColumns(const Catalogue& catalogue, const std::vector<std::string>& names) {
    ColumnLookup lookup;
    for (const std::string& name : names) {
        const std::optional<std::size_t> at = catalogue.Column(name);
        if (!at) {
            lookup.unknown = name;
            return lookup;
        }
        lookup.at.push_back(*at);
    }
    return lookup;
}

// The documents, in catalogue order, whose value in each tested column equals its condition's.
std::vector<const Document*> Matching(
    const Catalogue& catalogue, const std::vector<std::size_t>& columns,
    const std::vector<std::pair<std::string, std::string>>& conditions) {
    // columns[i] belongs to conditions[i], so both lists must have the same length and order;
    // DoSearch derives one from the other. With no conditions every document matches.
    std::vector<const Document*> found;
    for (const Document& doc : catalogue.documents) {
        bool matches = true;
        for (std::size_t i = 0; i < columns.size() && matches; ++i) {
            // An exact comparison of bytes, unlike the sort order: a condition for "7" does not
            // find "007".
            matches = doc.values[columns[i]] == conditions[i].second;
        }
        if (matches) {
            // Points into the catalogue, so the result is good only while that catalogue stays in
            // place and unchanged.
            found.push_back(&doc);
        }
    }
    return found;
}

// Highest nid first, then version, then revision; equal documents keep catalogue order.
void SortNewestFirst(const Catalogue& catalogue, std::vector<const Document*>& documents) {
    // Looked up once rather than at each comparison. LoadCatalogue requires all three columns, so
    // the dereferences hold.
    const std::array<std::size_t, 3> order = {
        *catalogue.Column("nid"), *catalogue.Column("version"), *catalogue.Column("revision")};
    std::stable_sort(documents.begin(), documents.end(),
                     [&order](const Document* a, const Document* b) {
                         for (const std::size_t column : order) {
                             // The first column that differs decides, and c > 0 puts the larger
                             // value in front. With nid 12 on both sides and versions "2" and
                             // "10", nid ties and "10" comes first; a plain string comparison
                             // would put "2" there.
                             const int c = CompareValues(a->values[column], b->values[column]);
                             if (c != 0) {
                                 return c > 0;
                             }
                         }
                         // Equal documents must compare false in both directions, as
                         // std::stable_sort requires of its ordering.
                         return false;
                     });
}

// The listing: the select list as written, then one line of the selected values per document.
std::vector<std::string> ListingLines(const std::vector<std::string>& header,
                                      const std::vector<std::size_t>& columns,
                                      const std::vector<const Document*>& documents) {
    std::vector<std::string> lines;
    lines.reserve(documents.size() + 1);
    // This line is not part of the count that DoSearch returns: three documents make a listing of
    // four lines.
    lines.push_back(Join(header));
    for (const Document* doc : documents) {
        std::vector<std::string> fields;
        fields.reserve(columns.size());
        for (const std::size_t column : columns) {
            fields.push_back(doc->values[column]);
        }
        lines.push_back(Join(fields));
    }
    return lines;
}

}  // namespace

// settings_ is read from env_, and both handle counters from settings_. Members are initialised in
// the order the class declares them, whatever this list says, so that order must be kept. Both
// counters start at the same number, so an archive and a document can share a handle value; they
// are told apart by being looked up in separate maps.
LocalArchiveLibrary::LocalArchiveLibrary(Environment environment)
    : env_(std::move(environment)),
      settings_(LoadSettings(env_.iniFile)),
      nextArchive_(settings_.firstHandle),
      nextDocument_(settings_.firstHandle) {}

// The common path of every export: count the call, see whether a fault is planned for it, run
// `work` (the matching Do... method) or the fault in its place, write the reply, log. An exception
// on this path becomes the last error and kErrState, so it does not reach the caller of the
// export.
template <typename Work>
std::int32_t LocalArchiveLibrary::Call(VornFn fn, const std::vector<std::string>& logArgs,
                                       char* pReply, std::int32_t lReplyLength, Work work) {
    try {
        WindowState window;
        // Read before the work starts, so the log shows the window as it was when the call came
        // in. When it is not to be logged, both columns stay empty.
        if (settings_.callLog && settings_.callLogWindow && env_.readWindow) {
            window = env_.readWindow();
        }
        // `seq` runs across all exports, `call` counts this export alone, and faults are matched
        // against `call`. After Start, Login2 and two GetNextLine2 calls, the first has advanced
        // by four and GetNextLine2's count by two.
        const std::uint32_t seq = ++seq_;
        const std::uint32_t call = ++calls_.at(static_cast<std::size_t>(fn));
        const std::optional<Fault>& planned = settings_.FaultOf(fn);
        const bool fires = planned && planned->FiresOn(call);
        if (fires && planned->crash) {
            // Logged first: the log is all that tells where the process ended.
            Log(fn, seq, window, logArgs, "crash",
                pReply != nullptr ? std::optional<std::string>(std::string()) : std::nullopt);
            RaiseAccessViolation();
        }
        // A slow call, as over a slow link: the caller blocks in it.
        if (fires && planned->delayMs > 0 && env_.sleepMs) {
            env_.sleepMs(planned->delayMs);
        }
        Reply reply;
        // A planned result or message replaces the work, so no state changes: a planned failure of
        // OpenArchiv loads nothing and uses up no handle. A fault with just a delay, a reply or a
        // missing NUL still lets the work run. A result without a message leaves the last error as
        // it was.
        if (fires && (planned->result || planned->message)) {
            reply.result = planned->result.value_or(kErrState);
            if (planned->message) {
                lastError_ = *planned->message;
            }
        } else {
            reply = work();
        }
        // Swaps the text but keeps the result, so the two may disagree about the length. The work
        // has already taken effect; GetNextLine2, for instance, has moved on by a line.
        if (fires && planned->reply) {
            reply.text = *planned->reply;
        }
        // No value means that the export has no reply buffer and the log line gets no reply
        // column; an empty string means that an empty reply was given.
        std::optional<std::string> written;
        if (pReply != nullptr) {
            written = WriteReply(pReply, lReplyLength, reply.text, fires && planned->noNul);
        }
        Log(fn, seq, window, logArgs, std::to_string(reply.result), written);
        return reply.result;
    } catch (const std::exception& e) {
        lastError_ = std::string("Internal failure of the local archive library: ") + e.what();
    } catch (...) {
        lastError_ = "Internal failure of the local archive library.";
    }
    return kErrState;
}

// The message goes both into the reply and into lastError_ for a later GetLastErrorMsg. Success
// does not clear lastError_, so it keeps describing the latest failure.
LocalArchiveLibrary::Reply LocalArchiveLibrary::Failure(std::int32_t result, std::string message) {
    lastError_ = message;
    return {result, std::move(message)};
}

// Text is UTF-8 inside the library and ANSI at its exports: arguments are converted here, replies
// in WriteReply. A null argument counts as an empty string.
std::string LocalArchiveLibrary::Text(const char* sAnsi) const {
    return sAnsi == nullptr ? std::string() : env_.ansiToUtf8(sAnsi);
}

// Returns the ANSI bytes that went into the buffer, after any cut, so that the log can show what
// the caller received.
std::string LocalArchiveLibrary::WriteReply(char* pReply, std::int32_t lReplyLength,
                                            const std::string& sUtf8, bool noNul) const {
    // Leaves the buffer untouched. A length of zero must stop here, because length - 1 below would
    // wrap around to a huge value.
    if (pReply == nullptr || lReplyLength <= 0) {
        return {};
    }
    // Counted in ANSI bytes, which is why the text is converted before it is cut: with a length of
    // 8, "1234567890" keeps 7 bytes and the NUL goes to index 7.
    const auto length = static_cast<std::size_t>(lReplyLength);
    std::string ansi = env_.utf8ToAnsi(sUtf8);
    // The reply is cut so that its NUL still stands inside the given length.
    ansi.resize(std::min(ansi.size(), length - 1));
    std::memcpy(pReply, ansi.data(), ansi.size());
    if (noNul) {
        // Fills the rest of the buffer, at least one byte because the text was cut to length - 1,
        // so that no terminator follows the text.
        std::memset(pReply + ansi.size(), '#', length - ansi.size());
    } else {
        pReply[ansi.size()] = '\0';
    }
    return ansi;
}

// Columns, split by tabs: sequence number, export name, result, window status, window progress,
// the arguments, then the reply if the export has a buffer. A reader of the log depends on this
// order.
void LocalArchiveLibrary::Log(VornFn fn, std::uint32_t seq, const WindowState& window,
                              const std::vector<std::string>& args, std::string_view result,
                              const std::optional<std::string>& reply) const {
    if (!settings_.callLog) {
        return;
    }
    std::string line = std::to_string(seq);
    line += '\t';
    line += kVornFnNames.at(static_cast<std::size_t>(fn));
    line += '\t';
    line += result;
    line += '\t' + Escape(window.status);
    line += '\t' + Escape(window.progress);
    for (const std::string& arg : args) {
        line += '\t' + Escape(arg);
    }
    if (reply) {
        // The reply comes back from WriteReply in ANSI, and the log is written in UTF-8.
        line += '\t' + Escape(env_.ansiToUtf8(*reply));
    }
    line += '\n';
    // Opened per call, so the log is complete whenever the process ends.
    std::ofstream out(*settings_.callLog, std::ios::binary | std::ios::app);
    out << line;
}

// There is one listing for the whole library, shared by searches and data item lists, so setting
// it discards lines not yet read. The position is reset with it; otherwise GetNextLine2 would
// start in the middle of the new lines.
void LocalArchiveLibrary::SetListing(std::vector<std::string> lines) {
    listing_ = std::move(lines);
    nextLine_ = 0;
}

std::int32_t LocalArchiveLibrary::SetConnectInfo(const char* sHost, std::int32_t lPort) {
    std::string host = Text(sHost);
    // This export has no reply buffer; the null pointer makes Call skip WriteReply and leave the
    // reply column out of the log.
    return Call(VornFn::SetConnectInfo, {host, std::to_string(lPort)}, nullptr, 0,
                [&] { return DoSetConnectInfo(host, lPort); });
}

std::int32_t LocalArchiveLibrary::Start() {
    return Call(VornFn::Start, {}, nullptr, 0, [&] { return DoStart(); });
}

std::int32_t LocalArchiveLibrary::Login2(const char* sUser, const char* sPassword,
                                         const char* sModule, char* pReply,
                                         std::int32_t lReplyLength) {
    const std::string user = Text(sUser);
    const std::string password = Text(sPassword);
    const std::string module = Text(sModule);
    // The log gets the masked password, DoLogin the real one. The lambda may capture locals by
    // reference because Call runs it before returning.
    return Call(VornFn::Login2, {user, Masked(password), module, std::to_string(lReplyLength)},
                pReply, lReplyLength, [&] { return DoLogin(user, password, module); });
}

std::int32_t LocalArchiveLibrary::OpenArchiv(const char* sArchive, std::int32_t lFlags,
                                             char* pReply, std::int32_t lReplyLength) {
    const std::string name = Text(sArchive);
    // The flags are logged but have no effect on how the archive is opened.
    return Call(VornFn::OpenArchiv, {name, std::to_string(lFlags), std::to_string(lReplyLength)},
                pReply, lReplyLength, [&] { return DoOpenArchiv(name); });
}

std::int32_t LocalArchiveLibrary::SearchDocs4(std::int32_t lArchive, const char* sSearch,
                                              const char* sFields, std::int32_t lFlags,
                                              std::int32_t lMaxDocs, char* pReply,
                                              std::int32_t lReplyLength) {
    const std::string statement = Text(sSearch);
    // The field list and the flags are logged and not passed on: the columns of the listing come
    // from the statement's own select list.
    return Call(VornFn::SearchDocs4,
                {std::to_string(lArchive), statement, Text(sFields), std::to_string(lFlags),
                 std::to_string(lMaxDocs), std::to_string(lReplyLength)},
                pReply, lReplyLength, [&] { return DoSearch(lArchive, statement, lMaxDocs); });
}

std::int32_t LocalArchiveLibrary::GetNextLine2(char* pReply, std::int32_t lReplyLength) {
    return Call(VornFn::GetNextLine2, {std::to_string(lReplyLength)}, pReply, lReplyLength,
                [&] { return DoGetNextLine(); });
}

std::int32_t LocalArchiveLibrary::OpenDoc(std::int32_t lArchive, const char* sDocumentId,
                                          std::int32_t lFlags, char* pReply,
                                          std::int32_t lReplyLength) {
    const std::string id = Text(sDocumentId);
    return Call(
        VornFn::OpenDoc,
        {std::to_string(lArchive), id, std::to_string(lFlags), std::to_string(lReplyLength)},
        pReply, lReplyLength, [&] { return DoOpenDoc(lArchive, id); });
}

std::int32_t LocalArchiveLibrary::ListDocData(std::int32_t lDocument, char* pReply,
                                              std::int32_t lReplyLength) {
    return Call(VornFn::ListDocData, {std::to_string(lDocument), std::to_string(lReplyLength)},
                pReply, lReplyLength, [&] { return DoListDocData(lDocument); });
}

std::int32_t LocalArchiveLibrary::GetDataFile(std::int32_t lDocument, const char* sDataId,
                                              const char* sFileName, char* pReply,
                                              std::int32_t lReplyLength) {
    const std::string dataId = Text(sDataId);
    const std::string fileName = Text(sFileName);
    return Call(VornFn::GetDataFile,
                {std::to_string(lDocument), dataId, fileName, std::to_string(lReplyLength)}, pReply,
                lReplyLength, [&] { return DoGetDataFile(lDocument, dataId, fileName); });
}

std::int32_t LocalArchiveLibrary::CloseDoc(std::int32_t lArchive, std::int32_t lDocument,
                                           char* pReply, std::int32_t lReplyLength) {
    return Call(VornFn::CloseDoc,
                {std::to_string(lArchive), std::to_string(lDocument), std::to_string(lReplyLength)},
                pReply, lReplyLength, [&] { return DoCloseDoc(lArchive, lDocument); });
}

std::int32_t LocalArchiveLibrary::CloseArchiv(std::int32_t lArchive, char* pReply,
                                              std::int32_t lReplyLength) {
    return Call(VornFn::CloseArchiv, {std::to_string(lArchive), std::to_string(lReplyLength)},
                pReply, lReplyLength, [&] { return DoCloseArchiv(lArchive); });
}

std::int32_t LocalArchiveLibrary::Stop() {
    return Call(VornFn::Stop, {}, nullptr, 0, [&] { return DoStop(); });
}

std::int32_t LocalArchiveLibrary::GetLastErrorMsg(char* pReply, std::int32_t lReplyLength) {
    return Call(VornFn::GetLastErrorMsg, {std::to_string(lReplyLength)}, pReply, lReplyLength, [&] {
        // The result is the ANSI length of the whole message, even when the caller's buffer holds
        // less. Reading the message does not clear it.
        return Reply{ClampedSize(env_.utf8ToAnsi(lastError_).size()), lastError_};
    });
}

// Records the address without comparing it to the settings; a wrong host or port shows up in
// DoStart.
LocalArchiveLibrary::Reply LocalArchiveLibrary::DoSetConnectInfo(const std::string& host,
                                                                 std::int32_t port) {
    // An error found while loading the settings is reported here and again by DoStart, so a
    // session can't begin on settings that failed to load.
    if (!settings_.error.empty()) {
        return Failure(kErrState, settings_.error);
    }
    if (port < 1 || port > 65535) {
        return Failure(kErrNetwork, "Invalid port number.");
    }
    host_ = host;
    port_ = port;
    return {};
}

LocalArchiveLibrary::Reply LocalArchiveLibrary::DoStart() {
    if (!settings_.error.empty()) {
        return Failure(kErrState, settings_.error);
    }
    // DoSetConnectInfo sets host and port together, so testing the host covers both.
    if (!host_) {
        return Failure(kErrState, "No archive server has been set.");
    }
    // A host or port left out of the settings accepts any value. The host is tested first, so when
    // both are wrong the caller sees "host not found".
    if (settings_.host && !EqualsNoCase(*settings_.host, *host_)) {
        return Failure(kErrNetwork,
                       "The archive server could not be reached: host not found (11001).");
    }
    if (settings_.port && *settings_.port != port_) {
        return Failure(kErrNetwork,
                       "The archive server could not be reached: connection refused (10061).");
    }
    connected_ = true;
    return {};
}

LocalArchiveLibrary::Reply LocalArchiveLibrary::DoLogin(const std::string& user,
                                                        const std::string& password,
                                                        const std::string& module) {
    if (!connected_) {
        return Failure(kErrState, "Not connected to the archive server.");
    }
    // The user name ignores ASCII case, the password must match exactly, and a setting that is
    // absent accepts anything. The one message does not tell which of the two was wrong.
    if ((settings_.userName && !EqualsNoCase(*settings_.userName, user)) ||
        (settings_.password && *settings_.password != password)) {
        // A failed logon also ends an earlier successful one, so DoOpenArchiv refuses until the
        // next success.
        loggedOn_ = false;
        return Failure(kErrLogon, "Logon failed: the user name or the password is not valid.");
    }
    if (settings_.module && *settings_.module != module) {
        loggedOn_ = false;
        return Failure(kErrLogon, "Logon failed: the module is not licensed for this user.");
    }
    loggedOn_ = true;
    return {};
}

LocalArchiveLibrary::Reply LocalArchiveLibrary::DoOpenArchiv(const std::string& name) {
    if (!loggedOn_) {
        return Failure(kErrState, "Not logged on to the archive server.");
    }
    const std::filesystem::path folder = settings_.archiveRoot / Utf8Path(name);
    std::error_code ec;
    // The name is tested before the disk is touched: || stops at the first true operand, so
    // is_directory does not run for a name such as "..".
    if (!IsPlainName(name) || !std::filesystem::is_directory(folder, ec)) {
        return Failure(kErrNotFound, "The archive does not exist.");
    }
    CatalogueLoad load = LoadCatalogue(folder);
    if (!load.catalogue) {
        return Failure(kErrFile, "The archive's catalogue can't be read: " + load.error);
    }
    // Taken after the catalogue has loaded, so a failed open uses up no number. Opening the same
    // archive twice gives two handles, each with its own copy of the catalogue.
    const std::int32_t handle = nextArchive_++;
    archives_[handle] = {name, folder, std::move(*load.catalogue)};
    return {handle, {}};
}

LocalArchiveLibrary::Reply LocalArchiveLibrary::DoSearch(std::int32_t archive,
                                                         const std::string& statement,
                                                         std::int32_t maxDocs) {
    // Cleared before any check, so that after a failed search GetNextLine2 can't return lines of
    // an earlier one.
    SetListing({});
    const auto open = archives_.find(archive);
    if (open == archives_.end()) {
        return Failure(kErrState, "Invalid archive handle.");
    }
    SearchParse parse = ParseSearchStatement(statement);
    if (!parse.query) {
        return Failure(kErrDatabase, parse.error);
    }
    const SearchQuery& q = *parse.query;
    const Catalogue& catalogue = open->second.catalogue;
    // The handle picks the archive, and the statement names it again in its table name; the two
    // must agree, apart from ASCII case.
    if (!EqualsNoCase(q.archive, open->second.name)) {
        return Failure(kErrDatabase, "Invalid object name '" + q.table + "'.");
    }
    std::vector<std::string> conditionColumns;
    for (const auto& condition : q.conditions) {
        conditionColumns.push_back(condition.first);
    }
    const ColumnLookup selected = LookUpColumns(catalogue, q.columns);
    const ColumnLookup tested = LookUpColumns(catalogue, conditionColumns);
    // The select list is checked before the conditions, so when both hold an unknown name the
    // message gives the one from the select list.
    for (const ColumnLookup* lookup : {&selected, &tested}) {
        if (lookup->unknown) {
            return Failure(kErrDatabase, "Invalid column name '" + *lookup->unknown + "'.");
        }
    }

    std::vector<const Document*> found = Matching(catalogue, tested.at, q.conditions);
    SortNewestFirst(catalogue, found);
    // The smaller limit wins: "top 20" with a maximum of 5 and 8 matches gives 5. A negative
    // maximum is raised to 0 first, since the cast would make it enormous.
    const std::size_t limit =
        std::min<std::size_t>(q.top, static_cast<std::size_t>(std::max(maxDocs, 0)));
    // The cut must follow the sort, or the newest documents could be lost. min() keeps resize from
    // growing the list with null pointers.
    found.resize(std::min(found.size(), limit));
    // Even a search that finds nothing leaves a header line to read, although its result is 0.
    SetListing(ListingLines(q.columns, selected.at, found));
    return {ClampedSize(found.size()), {}};
}

LocalArchiveLibrary::Reply LocalArchiveLibrary::DoGetNextLine() {
    // What the end of a listing looks like depends on the settings: an error with a message, or an
    // empty reply. The position does not move, so further calls give the same answer.
    if (nextLine_ >= listing_.size()) {
        if (settings_.endIsNegative) {
            return Failure(kErrState, "There are no more lines.");
        }
        return {};
    }
    // A copy, so the line break added below does not change the stored listing.
    std::string line = listing_[nextLine_++];
    if (settings_.crLf) {
        line += "\r\n";
    }
    // The length includes the line break: "12" with CR LF gives 4. It is worked out before `line`
    // is moved from, because a braced list is evaluated from left to right.
    return {ClampedSize(env_.utf8ToAnsi(line).size()), std::move(line)};
}

LocalArchiveLibrary::Reply LocalArchiveLibrary::DoOpenDoc(std::int32_t archive,
                                                          const std::string& documentId) {
    const auto open = archives_.find(archive);
    if (open == archives_.end()) {
        return Failure(kErrState, "Invalid archive handle.");
    }
    const std::optional<std::size_t> index = open->second.catalogue.IndexOf(documentId);
    if (!index) {
        return Failure(kErrNotFound, "The document does not exist in this archive.");
    }
    const std::int32_t handle = nextDocument_++;
    // Holds the archive's handle and an index instead of a pointer; the index stays valid because
    // the catalogue is not changed once it is loaded. Opening a document twice gives two
    // independent handles.
    documents_[handle] = {archive, *index};
    return {handle, {}};
}

LocalArchiveLibrary::Reply LocalArchiveLibrary::DoListDocData(std::int32_t document) {
    // This discards the rest of a search listing, so a caller must read all the search lines it
    // needs before asking for a document's data items.
    SetListing({});
    const auto open = documents_.find(document);
    if (open == documents_.end()) {
        return Failure(kErrState, "Invalid document handle.");
    }
    // The archive must still be there: DoCloseArchiv removes the documents opened from it along
    // with the archive.
    const OpenArchive& archive = archives_.at(open->second.archive);
    const Document& doc = archive.catalogue.documents[open->second.index];
    const std::string& docId = archive.catalogue.Value(doc, "docid");
    std::vector<std::string> lines;
    for (const DataItem& item : doc.items) {
        std::error_code ec;
        // On failure file_size returns the largest uintmax_t and sets `ec`; the test of `ec` below
        // turns that into 0. An item without a file name is listed with size 0 and without asking
        // the disk.
        const auto size = item.file.empty() ? std::uintmax_t{0}
                                            : std::filesystem::file_size(
                                                  archive.folder / Utf8Path(item.file), ec);
        // The order is data id, document id, size, name, kind, then the further columns. Unlike a
        // search listing, this one has no header line, so the result equals the number of lines.
        std::vector<std::string> fields = {item.dataId, docId,
                                           std::to_string(ec ? std::uintmax_t{0} : size), item.name,
                                           item.kind};
        fields.insert(fields.end(), item.extra.begin(), item.extra.end());
        lines.push_back(Join(fields));
    }
    SetListing(std::move(lines));
    return {ClampedSize(doc.items.size()), {}};
}

LocalArchiveLibrary::Reply LocalArchiveLibrary::DoGetDataFile(std::int32_t document,
                                                              const std::string& dataId,
                                                              const std::string& fileName) {
    const auto open = documents_.find(document);
    if (open == documents_.end()) {
        return Failure(kErrState, "Invalid document handle.");
    }
    const OpenArchive& archive = archives_.at(open->second.archive);
    const Document& doc = archive.catalogue.documents[open->second.index];
    // If two items of a document share an id, the first one in data.tsv is taken.
    const auto item = std::find_if(doc.items.begin(), doc.items.end(),
                                   [&](const DataItem& i) { return i.dataId == dataId; });
    if (item == doc.items.end()) {
        return Failure(kErrNotFound, "The data item does not exist in this document.");
    }
    // Read in full before the target is opened, so content that can't be read leaves an existing
    // target file as it was.
    const std::optional<std::string> content =
        item->file.empty() ? std::nullopt : ReadWholeFile(archive.folder / Utf8Path(item->file));
    if (!content) {
        return Failure(kErrFile, "The content of the data item can't be read from the archive.");
    }
    if (fileName.empty()) {
        return Failure(kErrFile, "The data file could not be written.");
    }
    std::ofstream out(Utf8Path(fileName), std::ios::binary | std::ios::trunc);
    out.write(content->data(), static_cast<std::streamsize>(content->size()));
    // Closed before the test because buffered bytes may not be written until then, and a full disk
    // can show up as late as this.
    out.close();
    if (out.fail()) {
        return Failure(kErrFile, "The data file could not be written.");
    }
    // Success is a positive result, even for an empty item.
    return {std::max(ClampedSize(content->size()), 1), {}};
}

LocalArchiveLibrary::Reply LocalArchiveLibrary::DoCloseDoc(std::int32_t archive,
                                                           std::int32_t document) {
    const auto open = documents_.find(document);
    // The document must have been opened through this very archive handle; a valid document handle
    // paired with another archive is refused and stays open.
    if (open == documents_.end() || open->second.archive != archive) {
        return Failure(kErrState, "Invalid document handle.");
    }
    documents_.erase(open);
    return {};
}

LocalArchiveLibrary::Reply LocalArchiveLibrary::DoCloseArchiv(std::int32_t archive) {
    if (archives_.erase(archive) == 0) {
        return Failure(kErrState, "Invalid archive handle.");
    }
    // Documents still open in the archive go with it. Otherwise their handles would point to a
    // missing archive, and archives_.at() in DoListDocData and DoGetDataFile would throw.
    std::erase_if(documents_,
                  [archive](const auto& entry) { return entry.second.archive == archive; });
    return {};
}

// Succeeds in any state, even without a Start before it. Host and port are kept, so Start can
// follow without a new SetConnectInfo, though a new logon is needed. The handle counters run on,
// so a handle from before the stop is not soon mistaken for a new one.
LocalArchiveLibrary::Reply LocalArchiveLibrary::DoStop() {
    documents_.clear();
    archives_.clear();
    SetListing({});
    connected_ = false;
    loggedOn_ = false;
    return {};
}

}  // namespace vorn::local
