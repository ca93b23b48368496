// Hand-written catalogues get precise messages: file, line and what is wrong with it.
#include "localarchive/Catalogue.h"

#include <array>
#include <utility>

#include "core/Text.h"
#include "localarchive/TextFiles.h"

namespace vorn::local {
namespace {

// LoadCatalogue refuses a documents.tsv that lacks one of these, which is why IndexOf and
// SortNewestFirst can dereference their column lookups without a check.
constexpr std::array<const char*, 6> kRequiredDocumentColumns = {
    "docid", "nid", "version", "revision", "creation_date", "flags"};
// These fill DataItem's named fields; a data.tsv header may hold further columns, whose values end
// up in `extra`.
constexpr std::array<const char*, 5> kRequiredDataColumns = {"docid", "dataid", "name", "kind",
                                                             "file"};

// Ignores ASCII case, so a header's "NID" answers a lookup for "nid". ReadHeader refuses names
// that differ only in case, so in a parsed header at most one column can match.
std::optional<std::size_t> FindColumn(const std::vector<std::string>& header,
                                      std::string_view name) {
    for (std::size_t i = 0; i < header.size(); ++i) {
        if (EqualsNoCase(header[i], name)) {
            return i;
        }
    }
    return std::nullopt;
}

// Reports the first missing name in the order of `required`, as a complete message; an empty
// string means that all are there.
template <std::size_t N>
std::string MissingColumn(const TsvTable& table, const std::array<const char*, N>& required,
                          std::string_view fileName) {
    for (const char* name : required) {
        if (!FindColumn(table.header, name)) {
            return std::string(fileName) + ": the header has no column \"" + name + "\".";
        }
    }
    return {};
}

// The header line's names, trimmed of spaces, into `header`; the error, or empty.
std::string ReadHeader(const std::vector<std::string>& fields, std::string_view fileName,
                       std::vector<std::string>& header) {
    for (const std::string& field : fields) {
        std::string name(TrimAnyOf(field, " "));
        if (name.empty()) {
            return std::string(fileName) + ": the header has an empty column name.";
        }
        // Checked after trimming and without regard to case: "Nid " after "nid" is refused, since
        // a lookup by name could reach only the first of them.
        if (FindColumn(header, name)) {
            return std::string(fileName) + ": the column \"" + name +
                   "\" appears twice in the header.";
        }
        header.push_back(std::move(name));
    }
    return {};
}

}  // namespace

// The first line that is neither empty nor a comment becomes the header, and the later ones become
// rows. The callback returns false once `error` is set. The result holds either a table or an
// error.
TsvRead ParseTsv(std::string_view sText, std::string_view sFileName) {
    TsvTable table;
    bool haveHeader = false;
    std::string error;
    ForEachLine(sText, [&](std::string_view line, std::size_t lineNumber) {
        // "#" counts only as the very first character: a line that begins with a space and then
        // "#" is read as data.
        if (line.empty() || line.front() == '#') {
            return true;
        }
        std::vector<std::string> fields = SplitTabFields(line);
        if (!haveHeader) {
            haveHeader = true;
            error = ReadHeader(fields, sFileName, table.header);
            return error.empty();
        }
        // Under a header of six columns, a row of seven fields is refused because the seventh has
        // no name, while a row of four is padded with two empty values.
        if (fields.size() > table.header.size()) {
            error = std::string(sFileName) + " line " + std::to_string(lineNumber) + ": " +
                    std::to_string(fields.size()) + " fields, but the header has " +
                    std::to_string(table.header.size()) + ".";
            return false;
        }
        // Editors drop trailing empty fields; they stand for empty values.
        fields.resize(table.header.size());
        // Rows and line numbers are pushed together, so index r means the same row in both;
        // LoadCatalogue's messages depend on that.
        table.rows.push_back(std::move(fields));
        table.lineNumbers.push_back(lineNumber);
        return true;
    });
    if (!error.empty()) {
        return {std::nullopt, std::move(error)};
    }
    // Reached by an empty text and by one that holds nothing but blank and comment lines.
    if (!haveHeader) {
        return {std::nullopt, std::string(sFileName) + ": no header line."};
    }
    return {std::move(table), {}};
}

std::optional<std::size_t> Catalogue::Column(std::string_view sName) const {
    return FindColumn(columns, sName);
}

// Ids are compared byte by byte, unlike column names. Needs a "docid" column, which LoadCatalogue
// guarantees.
std::optional<std::size_t> Catalogue::IndexOf(std::string_view sDocumentId) const {
    const std::size_t id = *Column("docid");
    for (std::size_t i = 0; i < documents.size(); ++i) {
        if (documents[i].values[id] == sDocumentId) {
            return i;
        }
    }
    return std::nullopt;
}

// The column must exist, since the lookup is not checked. The reference points into `doc` and
// lives no longer than it.
const std::string& Catalogue::Value(const Document& doc, std::string_view sName) const {
    return doc.values[*Column(sName)];
}

// Documents are loaded first because each data row is attached to one of them. The first error
// rejects the whole catalogue, so a caller gets no half-filled one.
CatalogueLoad LoadCatalogue(const std::filesystem::path& folder) {
    const std::optional<std::string> documentsText = ReadWholeFile(folder / kDocumentsFile);
    if (!documentsText) {
        return {std::nullopt, std::string("The archive has no readable ") + kDocumentsFile + "."};
    }
    TsvRead documents = ParseTsv(*documentsText, kDocumentsFile);
    if (!documents.table) {
        return {std::nullopt, std::move(documents.error)};
    }
    if (std::string missing =
            MissingColumn(*documents.table, kRequiredDocumentColumns, kDocumentsFile);
        !missing.empty()) {
        return {std::nullopt, std::move(missing)};
    }
    Catalogue catalogue;
    catalogue.columns = std::move(documents.table->header);
    for (std::vector<std::string>& row : documents.table->rows) {
        catalogue.documents.push_back({std::move(row), {}});
    }

    const std::filesystem::path dataPath = folder / kDataFile;
    std::error_code ec;
    if (!std::filesystem::exists(dataPath, ec)) {
        return {std::move(catalogue), {}};
    }
    // From here the file is known to exist, so failing to read it is an error, while its absence
    // was not.
    const std::optional<std::string> dataText = ReadWholeFile(dataPath);
    if (!dataText) {
        return {std::nullopt, std::string("The archive's ") + kDataFile + " can't be read."};
    }
    TsvRead data = ParseTsv(*dataText, kDataFile);
    if (!data.table) {
        return {std::nullopt, std::move(data.error)};
    }
    const TsvTable& items = *data.table;
    if (std::string missing = MissingColumn(items, kRequiredDataColumns, kDataFile);
        !missing.empty()) {
        return {std::nullopt, std::move(missing)};
    }
    // MissingColumn has just passed, so none of these five lookups can come back empty.
    const std::size_t docIdAt = *FindColumn(items.header, "docid");
    const std::size_t dataIdAt = *FindColumn(items.header, "dataid");
    const std::size_t nameAt = *FindColumn(items.header, "name");
    const std::size_t kindAt = *FindColumn(items.header, "kind");
    const std::size_t fileAt = *FindColumn(items.header, "file");
    for (std::size_t r = 0; r < items.rows.size(); ++r) {
        const std::vector<std::string>& row = items.rows[r];
        const std::optional<std::size_t> doc = catalogue.IndexOf(row[docIdAt]);
        if (!doc) {
            return {std::nullopt, std::string(kDataFile) + " line " +
                                      std::to_string(items.lineNumbers[r]) +
                                      ": no document with this docid in " + kDocumentsFile + "."};
        }
        DataItem item{row[dataIdAt], row[nameAt], row[kindAt], row[fileAt], {}};
        // With the header docid, dataid, name, kind, file, pages, only index 5 goes to `extra`.
        // The order is kept because DoListDocData appends these values as they stand.
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (c != docIdAt && c != dataIdAt && c != nameAt && c != kindAt && c != fileAt) {
                item.extra.push_back(row[c]);
            }
        }
        // Rows of different documents may be interleaved; each document's items still keep their
        // order in data.tsv.
        catalogue.documents[*doc].items.push_back(std::move(item));
    }
    return {std::move(catalogue), {}};
}

}  // namespace vorn::local
