// An archive kept in a folder: its document catalogue and data items, read from tab-separated text.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::local {

inline constexpr const char* kDocumentsFile = "documents.tsv";
inline constexpr const char* kDataFile = "data.tsv";

// One tab-separated file: a header line of names, then rows. Blank lines and lines beginning
// with "#" are skipped; a UTF-8 byte order mark and CR before LF are dropped.
struct TsvTable {
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;  // each padded to the header's width
    std::vector<std::size_t> lineNumbers;        // of each row, for messages
};

struct TsvRead {
    std::optional<TsvTable> table;
    std::string error;
};

TsvRead ParseTsv(std::string_view sText, std::string_view sFileName);

struct DataItem {
    std::string dataId;
    std::string name;
    std::string kind;
    std::string file;                // relative to the archive folder
    std::vector<std::string> extra;  // the further columns, in header order
};

struct Document {
    std::vector<std::string> values;  // one per catalogue column
    std::vector<DataItem> items;
};

struct Catalogue {
    std::vector<std::string> columns;  // documents.tsv's header
    std::vector<Document> documents;   // in file order

    // The column's index, names compared without regard to ASCII case.
    [[nodiscard]] std::optional<std::size_t> Column(std::string_view sName) const;
    // The first document with this id.
    [[nodiscard]] std::optional<std::size_t> IndexOf(std::string_view sDocumentId) const;
    [[nodiscard]] const std::string& Value(const Document& doc, std::string_view sName) const;
};

struct CatalogueLoad {
    std::optional<Catalogue> catalogue;
    std::string error;
};

// documents.tsv is required; data.tsv may be missing (no document then has data items).
CatalogueLoad LoadCatalogue(const std::filesystem::path& folder);

}  // namespace vorn::local
