// The connection object: one library call per operation, texts crossing as ANSI byte copies.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

// Keeps nothing between calls: the library holds the connection, log-on and current listing.
// No operation throws; a call that cannot reach the library returns -1 (or an empty text) and
// leaves a description for GetLastErrorMessage.
class clsVornArchive {
public:
    std::int32_t Connect(const std::string& sHost, const std::string& sPort);
    std::int32_t Login(const std::string& sUserName, const std::string& sPassword,
                       const std::string& sModule);
    std::int32_t OpenArchive(const std::string& sArchive, std::int32_t lFlags);
    std::int32_t OpenDocument(std::int32_t lArchive, const std::string& sDocumentId,
                              std::int32_t lFlags);
    std::int32_t ListDocumentDatas(std::int32_t lDocument);
    std::int32_t QueryDocuments(std::int32_t lArchive, const std::string& sSearch,
                                const std::string& sFields, std::int32_t lFlags,
                                std::int32_t lMaxDocs);
    std::int32_t GetDataFile(std::int32_t lDocument, const std::string& sDataId,
                             const std::string& sFileName);
    std::int32_t CloseDocument(std::int32_t lArchive, std::int32_t lDocument);
    std::int32_t CloseArchive(std::int32_t lArchive);
    std::int32_t Disconnect();
    std::string GetLastErrorMessage();
    std::string GetNextLine();
};

}  // namespace vorn
