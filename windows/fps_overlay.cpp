// The frame-rate readout's timer callback: the text drawn at its place in the saver window.
#include "windows/fps_overlay.h"

#include "common/format_decimal.h"
#include "common/fps_text.h"
#include "common/saver_settings.h"
#include "windows/launch_values.h"
#include "windows/screens.h"

VOID CALLBACK FpsTimerProc(HWND, UINT, UINT_PTR, DWORD time) {
    UpdateFpsText(time);
    HDC dc = GetDC(saverWnd);
    SetTextColor(dc, RGB(ReadoutRed, ReadoutGreen, ReadoutBlue));
    SetBkColor(dc, 0);
    TextOutA(dc, screenLayout.readoutX, screenLayout.readoutY, numberText + FpsTextStart, FpsTextLength);
    ReleaseDC(saverWnd, dc);
}
