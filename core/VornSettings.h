// The launch settings, listed once: their fields, switches, settings-file keys, install properties.
#pragma once

// An X-macro list has no template equivalent: it makes fields, tables and build lists alike.
// NOLINTBEGIN(cppcoreguidelines-macro-usage)

// X(field, switch, file key, install property, missing line, secret) for each setting, in the
// order the switches are compared, the file's keys read and the missing list written.
// - file key: the key in the settings file's section, or nullptr (the command line alone).
// - install property: the MSI public property that writes the key at install time, or nullptr.
// - missing line: the missing list's line when the value is empty after both, or nullptr.
// - secret: the value is never shown or logged (the installer hides its property).
// LaunchSettings and FillSettings's table are made from it. The build reads this definition
// (cmake/VornSettings.cmake) for the installer's components and the release test, and
// scripts/lib/check-settings.py for the guides and the sample settings file; each entry stays on
// one line, its texts free of ", " and "|", so that they can.
// clang-format off
#define VORN_SETTINGS(X)                                                                           \
    X(sHost, "HST ", "Host", "HOST", "Hostname not found ", false)                                 \
    X(sPort, "PRT ", "Port", "PORT", "Port Number not found ", false)                              \
    X(sUserName, "USR ", "UserName", "ARCHIVEUSER", "Username not found ", false)                  \
    X(sPassword, "PWD ", "Password", "PASSWORD", "Password not found ", true)                      \
    X(sModule, "MDL ", "Module", "MODULE", "Module not found ", false)                             \
    X(sQuery, "QRY ", nullptr, nullptr, "Query not found ", false)                                 \
    X(sArchive, "ARC ", nullptr, nullptr, nullptr, false)                                          \
    X(sDocumentId, "DOC ", nullptr, nullptr, nullptr, false)                                       \
    X(sProgram, "PRG ", "Program", "PROGRAM", "Program path not found ", false)
// clang-format on
// NOLINTEND(cppcoreguidelines-macro-usage)
