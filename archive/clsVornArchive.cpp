// clsVornArchive.
#include "archive/clsVornArchive.h"

namespace vorn {

std::int32_t clsVornArchive::Connect(const std::string&, const std::string&) { return 0; }
std::int32_t clsVornArchive::Login(const std::string&, const std::string&, const std::string&) { return 0; }
std::int32_t clsVornArchive::OpenArchive(const std::string&, std::int32_t) { return 0; }
std::int32_t clsVornArchive::OpenDocument(std::int32_t, const std::string&, std::int32_t) { return 0; }
std::int32_t clsVornArchive::ListDocumentDatas(std::int32_t) { return 0; }
std::int32_t clsVornArchive::QueryDocuments(std::int32_t, const std::string&, const std::string&, std::int32_t, std::int32_t) { return 0; }
std::int32_t clsVornArchive::GetDataFile(std::int32_t, const std::string&, const std::string&) { return 0; }
std::int32_t clsVornArchive::CloseDocument(std::int32_t, std::int32_t) { return 0; }
std::int32_t clsVornArchive::CloseArchive(std::int32_t) { return 0; }
std::int32_t clsVornArchive::Disconnect() { return 0; }
std::string clsVornArchive::GetLastErrorMessage() { return {}; }
std::string clsVornArchive::GetNextLine() { return {}; }

}  // namespace vorn
