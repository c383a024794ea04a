// Loading system libraries from the system directory only.
#include "windows/system_library.h"

#include <cstring>

HMODULE LoadSystemLibrary(const char* fileName) {
    HMODULE library = LoadLibraryExA(fileName, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    // Systems that predate the search flags reject them as an invalid parameter; there the
    // library is loaded by its full path, its own dependencies looked up from that directory.
    if (library != nullptr || GetLastError() != ERROR_INVALID_PARAMETER) return library;
    char path[MAX_PATH];
    const UINT length = GetSystemDirectoryA(path, MAX_PATH);
    const std::size_t nameLength = std::strlen(fileName);
    if (length == 0 || length + 1 + nameLength >= MAX_PATH) return nullptr;
    path[length] = '\\';
    std::memcpy(path + length + 1, fileName, nameLength + 1);
    return LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}
