// The saver window's procedure, in a window of this process, through the real message machinery.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>

#include "common/format_decimal.h"
#include "windows/fps_overlay.h"
#include "common/fps_text.h"
#include "windows/screens.h"
#include "saver_fixture.h"

namespace {

std::string DoubleDir(const char* name) { return std::string(DOUBLES_DIR) + "/" + name; }

TEST(SaverWindow, CreationRecordsTheWindowAndStartsThreadAndTimer) {
    const DWORD before = GetTickCount();
    framesSinceFps = 0;
    std::memset(numberText, 0, sizeof numberText);
    SaverWindow saver(200, 150, PreviewLoop);
    EXPECT_EQ(saverWnd, saver.window);
    ASSERT_NE(renderThread, nullptr);
    EXPECT_EQ(WaitForSingleObject(renderThread, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_GE(lastFpsTicks, before);

    // The 500 ms thread timer has no window: this thread's message loop dispatches its callback.
    SaverWindow::Pump(700);
    EXPECT_EQ(std::string(numberText + FpsTextStart, 4), "fps:");
    EXPECT_GE(lastFpsTicks, before + 500);
}

TEST(SaverWindow, ClassHasABlackBrushAndNoIconOrCursor) {
    SaverWindow saver(200, 150, IdleBody);
    WNDCLASSEXA saverClass = {};
    saverClass.cbSize = sizeof saverClass;
    ASSERT_TRUE(GetClassInfoExA(GetModuleHandleA(nullptr), "WindowsScreenSaverClass", &saverClass));
    EXPECT_EQ(saverClass.style, static_cast<UINT>(CS_HREDRAW | CS_VREDRAW));
    EXPECT_EQ(saverClass.lpfnWndProc, SaverWndProc);
    EXPECT_EQ(saverClass.cbClsExtra, 0);
    EXPECT_EQ(saverClass.cbWndExtra, 0);
    EXPECT_EQ(saverClass.hbrBackground, GetStockObject(BLACK_BRUSH));
    EXPECT_EQ(saverClass.hIcon, nullptr);
    EXPECT_EQ(saverClass.hCursor, nullptr);
    EXPECT_EQ(saverClass.lpszMenuName, nullptr);
}

// Counts the readout's pixels in the 120 x 40 box from (left, top) of the saver window: its green
// ones, and any that are not the readout's dark green on black or lie above or left of its
// corner at (left + 10, top + 10).
void CountReadoutPixels(const SaverWindow& saver, int left, int top, int& green, int& other) {
    green = other = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 120; ++x) {
            const COLORREF c = saver.Pixel(left + x, top + y);
            if (c == RGB(0, 31, 0)) ++green;
            // Smoothing may blend the green into the black.
            if (c != RGB(0, 0, 0) && (x < 10 || y < 10 || GetRValue(c) != 0 || GetBValue(c) != 0 || GetGValue(c) > 31))
                ++other;
        }
    }
}

TEST(FpsTimerProc, WritesTheReadoutInDarkGreenAtTenTen) {
    SaverWindow saver(200, 150, IdleBody);
    saver.Fill(BLACKNESS);
    lastFpsTicks = 1000;
    framesSinceFps = 23;
    FpsTimerProc(nullptr, WM_TIMER, 0, 1515);
    EXPECT_EQ(std::string(numberText + FpsTextStart, FpsTextLength), "fps:044");
    int green, other;
    CountReadoutPixels(saver, 0, 0, green, other);
    EXPECT_GT(green, 20);
    EXPECT_EQ(other, 0);
}

TEST(FpsTimerProc, WritesTheReadoutOnThePrimaryMonitor) {
    // The primary lies right of and below the window's corner, as when another monitor is to its
    // left and reaches higher: the readout goes to the primary's (10, 10), window (310, 110).
    SaverWindow saver(700, 400, IdleBody);
    saver.Fill(BLACKNESS);
    const ScreenRect monitors[] = {{0, 0, 400, 300}, {-300, -100, 0, 300}};
    const ScreenLayout before = screenLayout;
    ShareScreenLayout(LayOutScreens({-300, -100, 400, 300}, monitors, 2));
    FpsTimerProc(nullptr, WM_TIMER, 0, GetTickCount());
    int green, other;
    CountReadoutPixels(saver, 300, 100, green, other);
    EXPECT_GT(green, 20);
    EXPECT_EQ(other, 0);
    CountReadoutPixels(saver, 0, 0, green, other);
    EXPECT_EQ(green + other, 0);
    ShareScreenLayout(before);
}

TEST(SaverWindow, DisplayChangeCoversTheNewVirtualScreen) {
    // The full-screen window was laid out for other screens than the system now has: on
    // WM_DISPLAYCHANGE it covers the virtual screen, erased black, and hands the render thread
    // the new frame positions.
    SaverWindow saver(300, 200, IdleBody);
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const int width = GetSystemMetrics(SM_CXVIRTUALSCREEN), height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    ShareScreenLayout(LayOutScreens({0, 0, 300, 200}, nullptr, 0));
    SetWindowPos(saver.window, nullptr, 40, 30, 300, 200, SWP_NOZORDER);
    saver.Fill(WHITENESS);
    EXPECT_EQ(SendMessageA(saver.window, WM_DISPLAYCHANGE, 32, MAKELPARAM(width, height)), 0);
    SaverWindow::Pump(200);
    RECT r;
    GetWindowRect(saver.window, &r);
    EXPECT_EQ(r.left, left);
    EXPECT_EQ(r.top, top);
    EXPECT_EQ(r.right - r.left, width);
    EXPECT_EQ(r.bottom - r.top, height);
    for (const POINT p : {POINT{0, 0}, POINT{150, 100}, POINT{width - 1, height - 1}})
        EXPECT_EQ(saver.Pixel(p.x, p.y), RGB(0, 0, 0)) << p.x << ',' << p.y;
    const ScreenLayout expected = ReadScreenLayout();
    const ScreenLayout& handed = TakeNewest(layoutHandoff);
    ASSERT_EQ(handed.blitCount, expected.blitCount);
    EXPECT_EQ(handed.blits[0].x, expected.blits[0].x);
    EXPECT_EQ(handed.blits[0].y, expected.blits[0].y);
    EXPECT_EQ(screenLayout.window.right, left + width);

    // A preview's window is its parent's to place: it stays where it is.
    parentWnd = GetDesktopWindow();
    SetWindowPos(saver.window, nullptr, 40, 30, 300, 200, SWP_NOZORDER);
    SendMessageA(saver.window, WM_DISPLAYCHANGE, 32, MAKELPARAM(width, height));
    GetWindowRect(saver.window, &r);
    EXPECT_EQ(r.left, 40);
    EXPECT_EQ(r.right - r.left, 300);
    parentWnd = nullptr;
}

TEST(SaverWindow, LetsNoSystemCommandThrough) {
    SaverWindow saver(200, 150, IdleBody);
    const struct {
        WPARAM command;
        LRESULT result;
    } cases[] = {{SC_CLOSE, 0}, {SC_SCREENSAVE, 0}, {SC_MINIMIZE, 1}, {SC_MAXIMIZE, 1}, {SC_MOVE, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(SendMessageA(saver.window, WM_SYSCOMMAND, c.command, 0), c.result) << std::hex << c.command;
        SaverWindow::Pump(20);
        EXPECT_TRUE(IsWindow(saver.window));
        EXPECT_FALSE(IsIconic(saver.window));
        EXPECT_FALSE(IsZoomed(saver.window));
    }
}

TEST(SaverWindow, HidesTheCursorAndAnswersThePreviousOne) {
    SaverWindow saver(200, 150, IdleBody);
    HCURSOR arrow = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));
    SetCursor(arrow);
    EXPECT_EQ(SendMessageA(saver.window, WM_SETCURSOR, reinterpret_cast<WPARAM>(saver.window), HTCLIENT),
              reinterpret_cast<LRESULT>(arrow));
    EXPECT_EQ(GetCursor(), nullptr);
}

TEST(SaverWindow, EraseFillsTheWholeClientAreaBlack) {
    SaverWindow saver(200, 150, IdleBody);
    saver.Fill(WHITENESS);
    ASSERT_EQ(saver.Pixel(100, 75), RGB(255, 255, 255));
    HDC dc = GetDC(saver.window);
    EXPECT_EQ(SendMessageA(saver.window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0), 1);
    ReleaseDC(saver.window, dc);
    for (const POINT p : {POINT{0, 0}, POINT{199, 149}, POINT{100, 75}})
        EXPECT_EQ(saver.Pixel(p.x, p.y), RGB(0, 0, 0)) << p.x << ',' << p.y;
}

TEST(SaverWindow, EveryPressClosesWhenThereIsNoPasswordModule) {
    SaverWindow saver(200, 150, IdleBody);
    for (UINT message : {WM_KEYDOWN, WM_SYSKEYDOWN, WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN}) {
        // Without the module the answer is PostMessageA's own, TRUE.
        EXPECT_EQ(SendMessageA(saver.window, message, 0, 0), TRUE) << std::hex << message;
        EXPECT_TRUE(saver.TakePostedClose()) << std::hex << message;
    }
    for (UINT message : {WM_MOUSEMOVE, WM_KEYUP, WM_CHAR, WM_LBUTTONUP, WM_PAINT}) {
        SendMessageA(saver.window, message, 0, 0);
        EXPECT_FALSE(saver.TakePostedClose()) << std::hex << message;
    }
}

// Copies a double of the given folder to a place for the life of the object.
class PlacedDouble {
public:
    PlacedDouble(const char* dir, std::string target, const char* file = "PASSWORD.CPL")
        : target_(std::move(target)) {
        EXPECT_TRUE(CopyFileA((DoubleDir(dir) + "/" + file).c_str(), target_.c_str(), FALSE)) << target_;
    }
    ~PlacedDouble() { DeleteFileA(target_.c_str()); }
    PlacedDouble(const PlacedDouble&) = delete;
    PlacedDouble& operator=(const PlacedDouble&) = delete;

private:
    std::string target_;
};

std::string SystemPath(const char* file) {
    char dir[MAX_PATH];
    GetSystemDirectoryA(dir, MAX_PATH);
    return std::string(dir) + "\\" + file;
}

std::string ProgramDirPath(const char* file) {
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string dir = path;
    return dir.substr(0, dir.find_last_of("\\/") + 1) + file;
}

TEST(SaverWindow, PasswordModuleOfTheSystemDecidesWhetherToClose) {
    const std::string log = std::string(DOUBLES_DIR) + "/check.log";
    SetEnvironmentVariableA("SAVER_PASSWORD_LOG", log.c_str());
    const struct {
        const char* dir;
        const char* answer;
        bool closes;
        bool asked;
    } cases[] = {
        {"check", "0", false, true},
        {"check", "1", true, true},
        {"check", "7", true, true},
        {"noexport", "0", true, false},
    };
    SaverWindow saver(200, 150, IdleBody);
    for (const auto& c : cases) {
        std::remove(log.c_str());
        PlacedDouble placed(c.dir, SystemPath("PASSWORD.CPL"));
        SetEnvironmentVariableA("SAVER_PASSWORD_ANSWER", c.answer);
        EXPECT_EQ(SendMessageA(saver.window, WM_KEYDOWN, 'A', 0), 0) << c.dir << ' ' << c.answer;
        EXPECT_EQ(saver.TakePostedClose(), c.closes) << c.dir << ' ' << c.answer;

        std::ifstream asked(log);
        std::string line;
        std::getline(asked, line);
        const std::string expected =
            c.asked ? "VerifyScreenSavePwd " + std::to_string(reinterpret_cast<UINT_PTR>(saver.window)) : "";
        EXPECT_EQ(line, expected) << c.dir << ' ' << c.answer;
        // The module is loaded for the check alone.
        EXPECT_EQ(GetModuleHandleA("PASSWORD.CPL"), nullptr);
    }
    SetEnvironmentVariableA("SAVER_PASSWORD_LOG", nullptr);
    SetEnvironmentVariableA("SAVER_PASSWORD_ANSWER", nullptr);
    std::remove(log.c_str());
}

TEST(SaverWindow, PasswordModuleOutsideTheSystemDirectoryIsNeverLoaded) {
    // A refusing copy beside the program, in the current directory and on the DLL search path
    // must not be asked: with none in the system directory the press closes the saver.
    const std::string log = std::string(DOUBLES_DIR) + "/stray.log";
    std::remove(log.c_str());
    SetEnvironmentVariableA("SAVER_PASSWORD_LOG", log.c_str());
    SetEnvironmentVariableA("SAVER_PASSWORD_ANSWER", "0");
    ASSERT_EQ(GetFileAttributesA(SystemPath("PASSWORD.CPL").c_str()), INVALID_FILE_ATTRIBUTES);
    {
        PlacedDouble besideProgram("check", ProgramDirPath("PASSWORD.CPL"));
        char current[MAX_PATH];
        GetCurrentDirectoryA(MAX_PATH, current);
        SetCurrentDirectoryA(DoubleDir("check").c_str());
        SetDllDirectoryA(DoubleDir("check").c_str());
        SaverWindow saver(200, 150, IdleBody);
        EXPECT_EQ(SendMessageA(saver.window, WM_KEYDOWN, 'A', 0), TRUE);
        EXPECT_TRUE(saver.TakePostedClose());
        SetDllDirectoryA(nullptr);
        SetCurrentDirectoryA(current);
    }
    EXPECT_EQ(GetFileAttributesA(log.c_str()), INVALID_FILE_ATTRIBUTES) << "a stray copy was asked";
    SetEnvironmentVariableA("SAVER_PASSWORD_LOG", nullptr);
    SetEnvironmentVariableA("SAVER_PASSWORD_ANSWER", nullptr);
}

TEST(SaverWindow, CloseDestroysStopsTheRenderThreadAndQuits) {
    SaverWindow saver(200, 150, PreviewLoop);
    HANDLE thread;
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), renderThread, GetCurrentProcess(), &thread, 0, FALSE,
                                DUPLICATE_SAME_ACCESS));
    SaverWindow::Pump(100);
    ASSERT_GT(framesSinceFps.load(), 0u);

    // A WM_CLOSE from elsewhere takes the default road, with no password check.
    {
        PlacedDouble refusing("check", SystemPath("PASSWORD.CPL"));
        SetEnvironmentVariableA("SAVER_PASSWORD_ANSWER", "0");
        SendMessageA(saver.window, WM_CLOSE, 0, 0);
        SetEnvironmentVariableA("SAVER_PASSWORD_ANSWER", nullptr);
    }

    EXPECT_FALSE(IsWindow(saver.window));
    // The thread has ended by the time the window is gone.
    EXPECT_EQ(WaitForSingleObject(thread, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    const std::uint32_t frames = framesSinceFps.load();
    Sleep(50);
    EXPECT_EQ(framesSinceFps.load(), frames);
    MSG quit;
    EXPECT_TRUE(PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(quit.wParam, 0u);
    CloseHandle(thread);
}

}  // namespace
