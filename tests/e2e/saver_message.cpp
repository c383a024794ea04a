// Another program's message to the running full-screen saver, as a test sends it:
//   saver_message close          sends WM_CLOSE
//   saver_message syscommand N   sends WM_SYSCOMMAND with wParam N (hexadecimal)
// Prints the saver's answer; exits with 1 when no saver window is found.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    HWND saver = FindWindowA("WindowsScreenSaverClass", nullptr);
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
