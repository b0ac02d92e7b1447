/*
 * Widens ASCII command texts and reads environment variables into a buffer that grows until the
 * value fits.
 */
#include "platform/windows/wide_text.h"

#include <windows.h>

namespace korvale {

std::wstring widened(std::string_view ascii) {
    return std::wstring(ascii.begin(), ascii.end());
}

std::optional<std::wstring> environment_variable(const wchar_t* name) {
    std::wstring value(64, L'\0');
    for (;;) {
        // A length of 0 can also mean a variable that is set but empty, so the last error is
        // cleared first to tell the two apart.
        SetLastError(ERROR_SUCCESS);
        const DWORD length =
            GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
        if (length == 0) {
            if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
            return std::wstring();
        }
        // Too small: the length asked for counts the terminating zero.
        if (length >= value.size()) {
            value.resize(length);
            continue;
        }
        value.resize(length);
        return value;
    }
}

}  // namespace korvale
