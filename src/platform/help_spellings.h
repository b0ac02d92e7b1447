// The spellings of the option that asks for the usage text: "--help"
// everywhere, and "/?" too where that is the system's own custom.
#pragma once

#include <span>
#include <string_view>

namespace korvale {

std::span<const std::string_view> help_spellings();

}  // namespace korvale
