// sys/sysctl.h needs the types of sys/types.h first.
// clang-format off
#include <sys/types.h>
#include <sys/sysctl.h>
// clang-format on

#include <string>

#include "platform/command_directory.h"

namespace korvale {

std::optional<std::filesystem::path> executable_path() {
    int name[] = {CTL_KERN, KERN_PROC, KERN_PROC_PATHNAME, -1};  // -1: this process
    std::size_t size = 0;
    if (sysctl(name, 4, nullptr, &size, nullptr, 0) != 0) return std::nullopt;
    std::string path(size, '\0');
    if (sysctl(name, 4, path.data(), &size, nullptr, 0) != 0) return std::nullopt;
    return std::filesystem::path(path.c_str());
}

}  // namespace korvale
