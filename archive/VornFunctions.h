// The archive client library's 13 functions, listed once for the loader, the DLLs, fakes and build.
#pragma once

#include <cstdint>  // IWYU pragma: keep (the list's parameter types)

// An X-macro list has no template equivalent: it makes types, enumerators and texts alike.
// NOLINTBEGIN(cppcoreguidelines-macro-usage)

// The exported name of a function in the list: the identifier, and the same as a text.
#define VORN_EXPORT(name) vorndms##name
#define VORN_EXPORT_TEXT(name) VORN_EXPORT_STRINGIFY(VORN_EXPORT(name))
#define VORN_EXPORT_STRINGIFY(token) VORN_EXPORT_STRINGIFY_(token)
#define VORN_EXPORT_STRINGIFY_(token) #token

// X(name, result, (parameters)) for each function, in the order of the library's declarations.
// Text arguments are writable: each is a copy made for the one call. The build reads the names
// from this definition (cmake/VornFunctions.cmake) for the .def files and the export checks.
#define VORN_FUNCTIONS(X)                                                                          \
    X(SetConnectInfo, std::int32_t, (char* sHost, std::int32_t lPort))                             \
    X(Start, std::int32_t, ())                                                                     \
    X(Login2, std::int32_t,                                                                        \
      (char* sUser, char* sPassword, char* sModule, char* pReply, std::int32_t lReplyLength))      \
    X(OpenArchiv, std::int32_t,                                                                    \
      (char* sArchive, std::int32_t lFlags, char* pReply, std::int32_t lReplyLength))              \
    X(SearchDocs4, std::int32_t,                                                                   \
      (std::int32_t lArchive, char* sSearch, char* sFields, std::int32_t lFlags,                   \
       std::int32_t lMaxDocs, char* pReply, std::int32_t lReplyLength))                            \
    X(GetNextLine2, std::int32_t, (char* pReply, std::int32_t lReplyLength))                       \
    X(OpenDoc, std::int32_t,                                                                       \
      (std::int32_t lArchive, char* sDocumentId, std::int32_t lFlags, char* pReply,                \
       std::int32_t lReplyLength))                                                                 \
    X(ListDocData, std::int32_t,                                                                   \
      (std::int32_t lDocument, char* pReply, std::int32_t lReplyLength))                           \
    X(GetDataFile, std::int32_t,                                                                   \
      (std::int32_t lDocument, char* sDataId, char* sFileName, char* pReply,                       \
       std::int32_t lReplyLength))                                                                 \
    X(CloseDoc, std::int32_t,                                                                      \
      (std::int32_t lArchive, std::int32_t lDocument, char* pReply, std::int32_t lReplyLength))    \
    X(CloseArchiv, std::int32_t, (std::int32_t lArchive, char* pReply, std::int32_t lReplyLength)) \
    X(Stop, std::int32_t, ())                                                                      \
    X(GetLastErrorMsg, std::int32_t, (char* pReply, std::int32_t lReplyLength))
// NOLINTEND(cppcoreguidelines-macro-usage)
