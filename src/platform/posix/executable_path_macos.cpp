#include <mach-o/dyld.h>

#include <cstdint>
#include <string>
#include <system_error>

#include "platform/command_directory.h"

namespace korvale {

std::optional<std::filesystem::path> executable_path() {
    std::uint32_t size = 0;
    _NSGetExecutablePath(nullptr, &size);  // only asks for the size
    std::string path(size, '\0');
    if (_NSGetExecutablePath(path.data(), &size) != 0) return std::nullopt;
    // The path may run through symbolic links and "../".
    std::error_code error;
    auto resolved = std::filesystem::canonical(path.c_str(), error);
    if (error) return std::nullopt;
    return resolved;
}

}  // namespace korvale
