// Another program's message to the running full-screen saver, as a test sends it:
//   saver_message close [class]  sends WM_CLOSE (to the first top-level window of the class)
//   saver_message syscommand N   sends WM_SYSCOMMAND with wParam N (hexadecimal)
// Prints the window's answer; exits with 1 when there is no such window.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    const char* className = argc == 3 && std::strcmp(argv[1], "close") == 0 ? argv[2] : "WindowsScreenSaverClass";
    HWND saver = FindWindowA(className, nullptr);
    if (saver == nullptr || argc < 2) return 1;
    LRESULT answer;
    if (std::strcmp(argv[1], "close") == 0) {
        answer = SendMessageA(saver, WM_CLOSE, 0, 0);
    } else if (std::strcmp(argv[1], "syscommand") == 0 && argc == 3) {
        answer = SendMessageA(saver, WM_SYSCOMMAND, std::strtoul(argv[2], nullptr, 16), 0);
    } else {
        return 2;
    }
    std::printf("%lld\n", static_cast<long long>(answer));
    return 0;
}
