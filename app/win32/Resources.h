// Resource ids shared by the resource script and the code.
#pragma once

// NOLINTNEXTLINE(cppcoreguidelines-macro-usage): the resource script cannot read a constexpr
#define VORN_IDI_APP 1

#ifndef RC_INVOKED
namespace vorn::win32 {
inline constexpr unsigned short kAppIconId = VORN_IDI_APP;
}  // namespace vorn::win32
#endif
