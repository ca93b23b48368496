// The stand-in archive client library: the library's functions over archives kept in a folder.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "archive/VornLibrary.h"
#include "core/Cp1252.h"
#include "localarchive/Catalogue.h"
#include "localarchive/SearchParser.h"
#include "localarchive/Settings.h"

namespace vorn::local {

// The fetcher's window as seen at a call, for the call log.
struct WindowState {
    std::string status;
    std::string progress;
};

// What the platform supplies. Texts cross the library boundary in the ANSI code page.
struct Environment {
    std::filesystem::path iniFile;
    std::function<std::string(std::string_view)> ansiToUtf8 = Cp1252ToUtf8;
    std::function<std::string(std::string_view)> utf8ToAnsi = Utf8ToCp1252;
    std::function<WindowState()> readWindow;  // may be empty: no window to read
    // Waits, for a planned slow call.
    std::function<void(std::uint32_t)> sleepMs = [](std::uint32_t ms) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    };
};

// One instance holds everything the real library would: connection, log-on, open archives and
// documents, the current listing and the last error. Arguments are taken as the exports get
// them; no function throws.
class LocalArchiveLibrary {
public:
    explicit LocalArchiveLibrary(Environment environment);

    std::int32_t SetConnectInfo(const char* sHost, std::int32_t lPort);
    std::int32_t Start();
    std::int32_t Login2(const char* sUser, const char* sPassword, const char* sModule, char* pReply,
                        std::int32_t lReplyLength);
    std::int32_t OpenArchiv(const char* sArchive, std::int32_t lFlags, char* pReply,
                            std::int32_t lReplyLength);
    std::int32_t SearchDocs4(std::int32_t lArchive, const char* sSearch, const char* sFields,
                             std::int32_t lFlags, std::int32_t lMaxDocs, char* pReply,
                             std::int32_t lReplyLength);
    std::int32_t GetNextLine2(char* pReply, std::int32_t lReplyLength);
    std::int32_t OpenDoc(std::int32_t lArchive, const char* sDocumentId, std::int32_t lFlags,
                         char* pReply, std::int32_t lReplyLength);
    std::int32_t ListDocData(std::int32_t lDocument, char* pReply, std::int32_t lReplyLength);
    std::int32_t GetDataFile(std::int32_t lDocument, const char* sDataId, const char* sFileName,
                             char* pReply, std::int32_t lReplyLength);
    std::int32_t CloseDoc(std::int32_t lArchive, std::int32_t lDocument, char* pReply,
                          std::int32_t lReplyLength);
    std::int32_t CloseArchiv(std::int32_t lArchive, char* pReply, std::int32_t lReplyLength);
    std::int32_t Stop();
    std::int32_t GetLastErrorMsg(char* pReply, std::int32_t lReplyLength);

private:
    // A call's outcome: its result and the reply text (UTF-8) for the reply buffer.
    struct Reply {
        std::int32_t result = 0;
        std::string text;
    };

    struct OpenArchive {
        std::string name;
        std::filesystem::path folder;
        Catalogue catalogue;
    };

    struct OpenDocument {
        std::int32_t archive = 0;
        std::size_t index = 0;  // into the archive's catalogue
    };

    // Fault injection, reply writing and the call log around the work of one call; a call
    // without a reply buffer (pReply nullptr) writes none and logs none.
    template <typename Work>
    std::int32_t Call(VornFn fn, const std::vector<std::string>& logArgs, char* pReply,
                      std::int32_t lReplyLength, Work work);

    Reply Failure(std::int32_t result, std::string message);
    [[nodiscard]] std::string Text(const char* sAnsi) const;
    // Returns the ANSI bytes that stand before the NUL (or the filler).
    std::string WriteReply(char* pReply, std::int32_t lReplyLength, const std::string& sUtf8,
                           bool noNul) const;
    // `result` is the call's result in decimal, or "crash" for a call that never returns;
    // `reply` is what went into the reply buffer, nothing for a call without one.
    void Log(VornFn fn, std::uint32_t seq, const WindowState& window,
             const std::vector<std::string>& args, std::string_view result,
             const std::optional<std::string>& reply) const;
    void SetListing(std::vector<std::string> lines);

    Reply DoSetConnectInfo(const std::string& host, std::int32_t port);
    Reply DoStart();
    Reply DoLogin(const std::string& user, const std::string& password, const std::string& module);
    Reply DoOpenArchiv(const std::string& name);
    Reply DoSearch(std::int32_t archive, const std::string& statement, std::int32_t maxDocs);
    Reply DoGetNextLine();
    Reply DoOpenDoc(std::int32_t archive, const std::string& documentId);
    Reply DoListDocData(std::int32_t document);
    Reply DoGetDataFile(std::int32_t document, const std::string& dataId,
                        const std::string& fileName);
    Reply DoCloseDoc(std::int32_t archive, std::int32_t document);
    Reply DoCloseArchiv(std::int32_t archive);
    Reply DoStop();

    Environment env_;
    Settings settings_;
    std::optional<std::string> host_;
    std::int32_t port_ = 0;
    bool connected_ = false;
    bool loggedOn_ = false;
    std::map<std::int32_t, OpenArchive> archives_;
    std::map<std::int32_t, OpenDocument> documents_;
    std::int32_t nextArchive_ = 0;
    std::int32_t nextDocument_ = 0;
    std::vector<std::string> listing_;
    std::size_t nextLine_ = 0;
    std::string lastError_;
    std::array<std::uint32_t, static_cast<std::size_t>(VornFn::Count)> calls_{};
    std::uint32_t seq_ = 0;
};

}  // namespace vorn::local
