// GetVornArchiveImage: one archive connection from connect to disconnect, then the hand-off.
#include "fetch/FetchRun.h"

#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "archive/LibraryPath.h"
#include "archive/clsVornArchive.h"
#include "core/ErrorReport.h"
#include "core/Text.h"
#include "core/VornTexts.h"
#include "fetch/ItemRules.h"
#include "fetch/SearchStatement.h"
#include "fetch/ViewerHandOff.h"

namespace vorn {
namespace {

// The library's own protocol values, passed and compared unchanged: what they mean is the
// library's, not ours (the local archive logs the flags and gives them no meaning).
// How OpenArchiv is to open the archive.
constexpr std::int32_t kOpenArchiveFlags = 9;
// How SearchDocs4 is to search and list; the most documents go separately.
constexpr std::int32_t kQueryFlags = 4;
// How OpenDoc is to open a document.
constexpr std::int32_t kOpenDocumentFlags = 1;
// The kind code of an image item in a listing line (field 4): the only kind downloaded.
constexpr std::string_view kImageKind = "2000";
constexpr const char* kDefaultExtension = ".TIF";
constexpr const char* kBaseNamePrefix = "VORN_";
// Listing columns: data id, extension source, kind code.
constexpr std::size_t kFieldDataId = 0;
constexpr std::size_t kFieldName = 3;
constexpr std::size_t kFieldKind = 4;

// One selected data item of the document being processed; its file is named after the data id.
struct DataFileEntry {
    std::string DataId;
    std::string Extension;
};

// The walks count with 16-bit integers; a longer list cannot be walked. The lists are checked
// as they grow, so that a listing that never ends fails at the bound instead of filling memory.
// The downloaded files are held to the same bound: one Yes starts a viewer for each.
template <typename T>
void AppendWithinWalk(std::vector<T>& list, T entry) {
    if (list.size() >= static_cast<std::size_t>(std::numeric_limits<std::int16_t>::max())) {
        throw RunError(kErrOverflow, "Overflow");
    }
    list.push_back(std::move(entry));
}

std::string FirstField(const std::string& line) { return line.substr(0, line.find('\t')); }

std::string ExtensionOf(std::string_view field) {
    const std::size_t dot = field.rfind('.');
    return std::string(dot == std::string_view::npos ? std::string_view(kDefaultExtension)
                                                     : field.substr(dot));
}

// A listing line's fields up to the kind, the kind ending at the next tab; nothing when the line
// has fewer. The rest of the line is never split: a line may hold thousands of tabs.
std::optional<std::array<std::string_view, kFieldKind + 1>> LeadingFields(std::string_view line) {
    std::array<std::string_view, kFieldKind + 1> fields;
    for (std::size_t k = 0; k < fields.size(); ++k) {
        const std::size_t tab = line.find('\t');
        if (tab == std::string_view::npos && k + 1 < fields.size()) {
            return std::nullopt;
        }
        fields.at(k) = line.substr(0, tab);
        line.remove_prefix(tab == std::string_view::npos ? line.size() : tab + 1);
    }
    return fields;
}

// One call of GetVornArchiveImage; the steps follow the order in which the run takes them.
// A close of the window, reported by a repaint, stops the run: from then on only the closing
// steps of what is open are taken (document, archive, connection), and no hand-off follows.
class FetchRun {
public:
    FetchRun(const LaunchSettings& settings, StatusWindow& window, Desktop& desktop)
        : settings_(settings), window_(window), desktop_(desktop) {}

    void Run() {
        // The lists exist before anything else happens, the statement before the connection.
        if (settings_.sDocumentId.empty()) {
            search_ = SearchStatement(settings_.sQuery, settings_.sArchive);
        }
        window_.SetProgressMin(1.0F);
        window_.SetProgressMax(7.0F);
        window_.SetProgressValue(1.0F);
        Show(texts::kOpeningConnection);
        if (stopped_) {
            return;  // nothing opened yet
        }
        clsVornArchive archive;
        // Only 0 means connected; nothing more goes to the library after a failed connect.
        if (archive.Connect(settings_.sHost, settings_.sPort) == 0) {
            RunConnected(archive);
        } else {
            ShowLastError(archive);
        }
        // A close that came during the last library call, after the last repaint, is seen
        // before anything is shown or started.
        Repaint();
        if (!stopped_) {
            HandOffToViewer(downloadedFiles_, settings_.sProgram, desktop_, window_);
        }
    }

private:
    void Show(const std::string& sText) {
        window_.SetStatusText(sText);
        Repaint();
    }

    // Once stopped, stays stopped.
    void Repaint() {
        if (window_.LetRepaint()) {
            stopped_ = true;
        }
    }

    void ShowLastError(clsVornArchive& archive) { ShowBox(archive.GetLastErrorMessage()); }

    // A close asked while the box was up (to the window or to the box) stops the run as one
    // seen at a repaint does: the box's OK may be the close itself.
    void ShowBox(const std::string& sPrompt) {
        ShowCritical(desktop_, sPrompt);
        if (window_.CloseAsked()) {
            stopped_ = true;
        }
    }

    void RunConnected(clsVornArchive& archive) {
        window_.AdvanceProgress();
        Show(texts::kVerifyingUser);
        if (!stopped_ &&
            archive.Login(settings_.sUserName, settings_.sPassword, settings_.sModule) >= 0) {
            window_.AdvanceProgress();
            Show(texts::kOpeningArchive);
            if (!stopped_) {
                OpenAndRunArchive(archive);
            }
        }
        window_.AdvanceProgress();
        Show(texts::kClosingConnection);
        archive.Disconnect();
    }

    void OpenAndRunArchive(clsVornArchive& archive) {
        const std::int32_t lArchive = archive.OpenArchive(settings_.sArchive, kOpenArchiveFlags);
        if (lArchive >= 0) {
            RunInArchive(archive, lArchive);
        } else {
            ShowLastError(archive);
        }
    }

    void RunInArchive(clsVornArchive& archive, std::int32_t lArchive) {
        FindDocuments(archive, lArchive);
        if (!stopped_) {
            window_.AdvanceProgress();
            Repaint();
        }
        for (std::size_t i = 0; i < documentIds_.size() && !stopped_; ++i) {
            FetchDocument(archive, lArchive, documentIds_.at(i));
        }
        window_.AdvanceProgress();
        Show(texts::kClosingArchive);
        archive.CloseArchive(lArchive);
    }

    void FindDocuments(clsVornArchive& archive, std::int32_t lArchive) {
        if (!settings_.sDocumentId.empty()) {
            documentIds_.push_back(settings_.sDocumentId);
            return;
        }
        window_.AdvanceProgress();
        Show(texts::kQueryingDocuments);
        // No usable statement is the same as a search that found nothing.
        if (stopped_ || search_.empty()) {
            return;
        }
        if (archive.QueryDocuments(lArchive, search_, kSearchFields, kQueryFlags, kMaxDocuments) <
            0) {
            ShowLastError(archive);
            return;
        }
        // The first line of a search result carries no document.
        if (archive.GetNextLine().empty()) {
            return;
        }
        for (std::string line = archive.GetNextLine(); !line.empty();
             line = archive.GetNextLine()) {
            AppendWithinWalk(documentIds_, FirstField(line));
        }
    }

    void FetchDocument(clsVornArchive& archive, std::int32_t lArchive,
                       const std::string& sDocumentId) {
        Show(texts::kOpeningDocuments);
        if (stopped_) {
            return;  // not opened: nothing to close
        }
        const std::int32_t lDocument =
            archive.OpenDocument(lArchive, sDocumentId, kOpenDocumentFlags);
        if (lDocument < 0) {
            return;  // passed over without a message, and nothing to close
        }
        if (archive.ListDocumentDatas(lDocument) >= 0) {
            dataFiles_.clear();
            ReadListing(archive);
            Download(archive, lDocument);
        } else {
            ShowLastError(archive);
        }
        Show(texts::kClosingDocuments);
        archive.CloseDocument(lArchive, lDocument);
    }

    // The whole listing is read before the first download: the library keeps one listing only.
    void ReadListing(clsVornArchive& archive) {
        for (std::string line = archive.GetNextLine(); !line.empty();
             line = archive.GetNextLine()) {
            const auto fields = LeadingFields(line);
            if (!fields) {
                throw RunError(kErrSubscriptOutOfRange, "Subscript out of range");
            }
            if (fields->at(kFieldKind) != kImageKind) {
                continue;
            }
            const std::string dataId(fields->at(kFieldDataId));
            std::string extension = ExtensionOf(fields->at(kFieldName));
            if (!IsFetchable(dataId, extension)) {
                continue;  // as an item of another kind: not downloaded, not counted
            }
            // The folder is worked out at the run's first selected item, downloads or not.
            DownloadFolder();
            AppendWithinWalk(dataFiles_, DataFileEntry{dataId, std::move(extension)});
        }
    }

    // An item whose file could land outside TEMP, add to the viewer's command line, or act when
    // opened.
    bool IsFetchable(std::string_view dataId, std::string_view extension) {
        if (HasRefusedItemCharacter(dataId) || HasRefusedItemCharacter(extension)) {
            return false;
        }
        const std::string name = kBaseNamePrefix + std::string(dataId) + std::string(extension);
        const std::string_view type = FileTypeOf(name);
        return type.empty() || !ActsWhenOpened(type);
    }

    // A type of the list, or one the system deems a risk (asked only about types the list
    // lacks). Judged once a run for each type, whatever its case: a listing of 30,000 .tif items
    // costs one look-up.
    bool ActsWhenOpened(std::string_view type) {
        std::string key = ToLowerAscii(type);
        const auto known = typesActing_.find(key);
        if (known != typesActing_.end()) {
            return known->second;
        }
        const bool acts = IsRunnableType(type) || desktop_.IsDangerousFileType(std::string(type));
        typesActing_.emplace(std::move(key), acts);
        return acts;
    }

    // TEMP in the form the library can be given, worked out at the first selected item of the
    // run; nothing when it has none. The same form goes to the viewer.
    const std::optional<std::string>& DownloadFolder() {
        if (!folderKnown_) {
            folderKnown_ = true;
            // An empty TEMP stays empty: the path then starts at "\".
            const std::string temp = desktop_.Environment("TEMP").value_or(std::string{});
            downloadFolder_ = temp.empty() ? std::optional(temp) : desktop_.FolderForLibrary(temp);
            if (!downloadFolder_) {
                ShowBox(texts::kTempFolderUnfit);
            }
        }
        return downloadFolder_;
    }

    void Download(clsVornArchive& archive, std::int32_t lDocument) {
        if (!downloadFolder_) {
            return;  // any path given instead would name another place
        }
        for (std::size_t i = 0; i < dataFiles_.size() && !stopped_; ++i) {
            const DataFileEntry& entry = dataFiles_.at(i);
            std::string path =
                *downloadFolder_ + "\\" + kBaseNamePrefix + entry.DataId + entry.Extension;
            // A path no ANSI call can create is never handed over, on the server's word: it
            // counts as a failed download.
            if (FitsLibraryPath(path) && archive.GetDataFile(lDocument, entry.DataId, path) > 0) {
                Show(texts::kDownloadingFiles);
                AppendWithinWalk(downloadedFiles_, std::move(path));
            }
        }
    }

    const LaunchSettings& settings_;
    StatusWindow& window_;
    Desktop& desktop_;
    // The run's lists, in the order their entries were found.
    std::vector<std::string> documentIds_;
    std::vector<DataFileEntry> dataFiles_;
    std::vector<std::string> downloadedFiles_;
    std::string search_;
    bool folderKnown_ = false;
    bool stopped_ = false;
    std::optional<std::string> downloadFolder_;
    // Whether each type judged acts when opened, by its lower-case form.
    std::map<std::string, bool> typesActing_;
};

}  // namespace

std::string GetVornArchiveImage(const LaunchSettings& settings, StatusWindow& window,
                                Desktop& desktop) {
    try {
        FetchRun run(settings, window, desktop);
        run.Run();
        return {};
    } catch (...) {
        return ErrorReportForCurrentException(kFetchProcedureName);
    }
}

}  // namespace vorn
