// Stands in for the platform's screen-saver password module in tests. It answers with the number
// in SAVER_PASSWORD_ANSWER (1 when unset) and, when SAVER_PASSWORD_LOG names a file, appends a line
// with the window handle it was asked about.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#ifndef WITHOUT_VERIFY
extern "C" __declspec(dllexport) BOOL WINAPI VerifyScreenSavePwd(HWND window) {
    char text[32];
    if (GetEnvironmentVariableA("SAVER_PASSWORD_LOG", text, 0) != 0) {
        char path[MAX_PATH];
        GetEnvironmentVariableA("SAVER_PASSWORD_LOG", path, sizeof path);
        if (FILE* log = std::fopen(path, "a")) {
            std::fprintf(log, "VerifyScreenSavePwd %llu\n",
                         static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(window)));
            std::fclose(log);
        }
    }
    if (GetEnvironmentVariableA("SAVER_PASSWORD_ANSWER", text, sizeof text) == 0) return TRUE;
    return std::atoi(text);
}
#else
// A module of the right name without the check.
extern "C" __declspec(dllexport) BOOL WINAPI SomethingElse(HWND) { return TRUE; }
#endif
