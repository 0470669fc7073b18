// display_mode: changes the primary display's resolution as a Windows
// program does (ChangeDisplaySettingsA, for this session only), so that the
// screen saver's test can change the monitors under a running saver;
// prints the monitors as the system lists them afterwards.
//
//   display_mode WIDTH HEIGHT
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static BOOL CALLBACK print_monitor(HMONITOR, HDC, LPRECT area, LPARAM)
{
    printf("monitor %ldx%ld at %ld,%ld\n", area->right - area->left, area->bottom - area->top,
           area->left, area->top);
    return TRUE;
}

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: display_mode WIDTH HEIGHT\n");
        return 2;
    }
    DEVMODEA mode;
    memset(&mode, 0, sizeof mode);
    mode.dmSize = sizeof mode;
    mode.dmPelsWidth = (DWORD)atoi(argv[1]);
    mode.dmPelsHeight = (DWORD)atoi(argv[2]);
    mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
    LONG result = ChangeDisplaySettingsA(&mode, 0);
    printf("ChangeDisplaySettings: %ld\n", result);
    EnumDisplayMonitors(NULL, NULL, print_monitor, 0);
    return result == DISP_CHANGE_SUCCESSFUL ? 0 : 1;
}
