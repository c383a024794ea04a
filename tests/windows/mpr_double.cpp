// Stands in for the platform's password-change service in tests: logs its arguments to the file
// that SAVER_PASSWORD_LOG names and changes nothing.
#include <windows.h>

#include <cstdio>

extern "C" __declspec(dllexport) DWORD WINAPI PwdChangePasswordA(LPCSTR provider, HWND owner, DWORD a, DWORD b) {
    char path[MAX_PATH];
    if (GetEnvironmentVariableA("SAVER_PASSWORD_LOG", path, sizeof path) != 0) {
        if (FILE* log = std::fopen(path, "a")) {
            std::fprintf(log, "PwdChangePasswordA %s %llu %lu %lu\n", provider,
                         static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(owner)),
                         static_cast<unsigned long>(a), static_cast<unsigned long>(b));
            std::fclose(log);
        }
    }
    return 0;
}
