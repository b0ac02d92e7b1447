/*
 * Puts a directory first on this process's PATH, with the system's default path standing in for an
 * unset one.
 */
#include "platform/command_directory.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace korvale {
namespace {

std::string default_search_path() {
    const std::size_t size = confstr(_CS_PATH, nullptr, 0);
    std::string path(size, '\0');
    if (size > 0) confstr(_CS_PATH, path.data(), size);
    // The size from confstr counts the closing null, which is cut off here.
    path.resize(std::strlen(path.c_str()));
    return path;
}

}  // namespace

void put_first_on_path(const std::filesystem::path& directory) {
    const char* path = std::getenv("PATH");
    const std::string rest = path != nullptr ? path : default_search_path();
    // A trailing colon would add the current directory to the search.
    const std::string command_path = directory.string() + (rest.empty() ? "" : ":" + rest);
    setenv("PATH", command_path.c_str(), 1);
}

}  // namespace korvale
