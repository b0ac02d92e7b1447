// Where the program's own screen commands are found: beside the program's
// executable, put first on the PATH of the commands it starts.
#pragma once

#include <filesystem>
#include <optional>

namespace korvale {

// The full path of the running executable, or nothing when the system
// cannot tell.
std::optional<std::filesystem::path> executable_path();

// Puts `directory` first on the PATH that the commands started from now on
// inherit; with no PATH set, the system's default search path follows it.
void put_first_on_path(const std::filesystem::path& directory);

}  // namespace korvale
