// Which listed data items may become a file in TEMP that is handed to the viewer.
#pragma once

#include <string_view>

#include "fetch/ItemRulesLists.h"

namespace vorn {

// File types that act when opened: Windows runs them, or hands them to a program that runs
// code, mounts, installs or reaches another machine. An item saved under one of these is never
// downloaded: a viewer that opens files by their type (explorer.exe, a shell launcher) would act
// on it. The types and the refused ASCII characters are listed in fetch/item-rules.json, from
// which the build makes fetch/ItemRulesLists.h and scripts/lib/make-docs.py the user guide's lists.

// Whether a data id or an extension (UTF-8, as decoded from the library's code page) holds a
// character the item must not carry: one of kRefusedAscii (a path separator or drive colon, or a
// character CreateProcess's argument split or cmd.exe acts on, so that a batch-file viewer would
// run what follows it), or one of kRefusedCodePoints: a control, format, space or separator
// character of any script (a viewer that splits at Unicode white space would split there, and
// invisible or bidirectional ones make a name look like another). Bytes that are no UTF-8 are
// refused too. Letters, marks, digits, punctuation and symbols of every script stay,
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
