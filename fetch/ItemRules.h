// Which listed data items may become a file in TEMP that is handed to the viewer.
#pragma once

#include <array>
#include <string_view>

namespace vorn {

// File types that Windows runs, or hands to a program that runs them, as mail clients block
// them outright; lower case, without the dot. An item saved under one of these is never
// downloaded: a viewer that opens files by their type (explorer.exe, a shell launcher) would
// run it. The user guide lists the same types (scripts/lib/check-runnable-types.py).
// clang-format off
inline constexpr auto kRunnableExtensions = std::to_array<std::string_view>({
    // runnable-types-begin
    "ade", "adp", "app", "appref-ms", "application", "bas", "bat", "chm", "cmd", "com",
    "cpl", "crt", "csh", "exe", "fxp", "gadget", "hlp", "hta", "inf", "ins",
    "isp", "its", "jar", "js", "jse", "ksh", "lnk", "mad", "maf", "mag",
    "mam", "maq", "mar", "mas", "mat", "mau", "mav", "maw", "mda", "mdb",
    "mde", "mdt", "mdw", "mdz", "msc", "msh", "msh1", "msh2", "mshxml", "msh1xml",
    "msh2xml", "msi", "msp", "mst", "ops", "pif", "plg", "prf", "prg", "ps1",
    "ps1xml", "ps2", "ps2xml", "psc1", "psc2", "reg", "scf", "scr", "sct", "shb",
    "shs", "url", "vb", "vbe", "vbs", "vsmacros", "vsw", "ws", "wsc", "wsf",
    "wsh", "xnk",
    // runnable-types-end
});
// clang-format on

// Whether a data id or an extension holds a character the item must not carry: a path
// separator or drive colon (the file would land outside TEMP), a blank (the unquoted path on the
// viewer's command line would split into arguments), a control character, or one of
// " & | ^ % ! < > ( ) , ; = that CreateProcess's argument split or cmd.exe acts on (a batch-file
// viewer would run what follows it). Letters of any script and everything else stay.
bool HasRefusedItemCharacter(std::string_view text);

// Whether Windows would take the file name for one of kRunnableExtensions, in any case. Windows
// drops a name's trailing dots (and blanks), so "x.exe." is an .exe.
bool IsRunnableFileName(std::string_view fileName);

}  // namespace vorn
