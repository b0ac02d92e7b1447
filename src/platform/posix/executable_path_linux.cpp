/*
 * Finds the running program's path by reading the /proc/self/exe link; a failed read gives
 * nothing.
 */
#include <system_error>

#include "platform/command_directory.h"

namespace korvale {

std::optional<std::filesystem::path> executable_path() {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return std::nullopt;
    return path;
}

}  // namespace korvale
