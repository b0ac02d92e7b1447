/*
 * Finds the running program's own file, and puts a directory first on the process's PATH.
 */
#include "platform/command_directory.h"

#include <windows.h>

#include <string>

#include "platform/windows/wide_text.h"

namespace korvale {

std::optional<std::filesystem::path> executable_path() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return std::nullopt;
        // A path that filled the whole buffer may have been cut short.
        if (length < path.size()) {
            // Drops the nulls left over after the path.
            path.resize(length);
            return std::filesystem::path(path);
        }
        // Doubled until the path fits with room to spare: 260 characters, then 520, then 1040.
        path.resize(path.size() * 2);
    }
}

void put_first_on_path(const std::filesystem::path& directory) {
    const auto rest = environment_variable(L"PATH");
    std::wstring command_path = directory.native();
    // An unset or empty PATH leaves the directory alone, with no stray semicolon.
    if (rest && !rest->empty()) command_path += L";" + *rest;
    SetEnvironmentVariableW(L"PATH", command_path.c_str());
}

}  // namespace korvale
