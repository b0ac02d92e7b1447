// Text for the wide (UTF-16) functions of Windows.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korvale {

// The program's own command texts are ASCII; each byte becomes one wide
// character.
std::wstring widened(std::string_view ascii);

// The value of an environment variable (names are not case-sensitive), or
// nothing when it is not set.
std::optional<std::wstring> environment_variable(const wchar_t* name);

}  // namespace korvale
