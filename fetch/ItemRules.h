// Which listed data items may become a file in TEMP that is handed to the viewer.
#pragma once

#include <array>
#include <string_view>

namespace vorn {

// File types that act when opened: Windows runs them, or hands them to a program that runs
// code, mounts, installs or reaches another machine; lower case, without the dot, matched in any
// case. An item saved under one of these is never downloaded: a viewer that opens files by their
// type (explorer.exe, a shell launcher) would act on it. Image and document types stay, legacy
// Office documents (Office's macro settings apply to them) and cabinets (they open as a folder)
// too. The user guide lists the same types (scripts/lib/check-runnable-types.py).
// clang-format off
inline constexpr auto kRunnableExtensions = std::to_array<std::string_view>({
    // runnable-types-begin
    // What mail clients block outright: programs, scripts, installers, shortcuts, links.
    "ade", "adp", "app", "appcontent-ms", "application", "appref-ms", "asp", "aspx", "asx", "bas",
    "bat", "cdxml", "cer", "chm", "cmd", "cnt", "com", "cpl", "crt", "csh", "der", "diagcab", "exe",
    "fxp", "gadget", "grp", "hlp", "hpj", "hta", "htc", "inf", "ins", "iso", "isp", "its", "jar",
    "jnlp", "js", "jse", "ksh", "lnk", "mad", "maf", "mag", "mam", "maq", "mar", "mas", "mat",
    "mau", "mav", "maw", "mcf", "mda", "mdb", "mde", "mdt", "mdw", "mdz", "msc", "msh", "msh1",
    "msh1xml", "msh2", "msh2xml", "mshxml", "msi", "msp", "mst", "msu", "ops", "osd", "pif", "pl",
    "plg", "prf", "prg", "printerexport", "ps1", "ps1xml", "ps2", "ps2xml", "psc1", "psc2", "psd1",
    "psdm1", "pssc", "py", "pyc", "pyo", "pyw", "pyz", "pyzw", "reg", "scf", "scr", "sct",
    "settingcontent-ms", "shb", "shs", "theme", "udl", "url", "vb", "vbe", "vbs", "vhd", "vhdx",
    "vsmacros", "vsw", "webpnp", "website", "ws", "wsb", "wsc", "wsf", "wsh", "xbap", "xll", "xnk",
    // Office's macro-enabled, add-in and data-query files, Excel 4 macros, Word and PowerPoint
    // add-ins and Office add-in installers: they exist to run code or fetch data.
    "docm", "dotm", "dqy", "iqy", "oqy", "potm", "ppa", "ppam", "ppsm", "pptm", "rqy", "sldm",
    "slk", "vsto", "wll", "xla", "xlam", "xlm", "xlsb", "xlsm", "xltm",
    // Shell locations, remote desktop and themes reach other machines; disk images mount, app
    // packages install.
    "appinstaller", "appx", "appxbundle", "deskthemepack", "img", "library-ms", "msix",
    "msixbundle", "rdp", "search-ms", "searchconnector-ms", "themepack",
    // Loadable code, a PowerShell module, OneNote notebooks (their embedded files run at a click),
    // and pages whose script a browser runs.
    "dll", "drv", "htm", "html", "mht", "mhtml", "ocx", "one", "psm1", "sys", "xht", "xhtml",
    // runnable-types-end
});
// clang-format on

// Whether a data id or an extension (UTF-8, as decoded from the library's code page) holds a
// character the item must not carry: a path separator or drive colon (the file would land outside
// TEMP), one of " & | ^ % ! < > ( ) , ; = that CreateProcess's argument split or cmd.exe acts on
// (a batch-file viewer would run what follows it), or one of kRefusedCodePoints: a control, format,
// space or separator character of any script (a viewer that splits at Unicode white space would
// split there, and invisible or bidirectional ones make a name look like another). Bytes that are
// no UTF-8 are refused too. Letters, marks, digits, punctuation and symbols of every script stay,
// unassigned and private-use code points too.
bool HasRefusedItemCharacter(std::string_view text);

// The type Windows takes the file name for, with its dot (".exe"): what follows the last dot once
// the trailing dots and blanks Windows drops are gone, so "x.exe." is an .exe. Empty when the
// name has no dot left.
std::string_view FileTypeOf(std::string_view fileName);

// Whether the type (with its dot, as FileTypeOf gives it) is one of kRunnableExtensions, in any
// case.
bool IsRunnableType(std::string_view type);

}  // namespace vorn
