// preview_host: stands in for the Screen Saver Settings dialog's preview
// monitor in the screen saver's tests under Wine.
//
//   preview_host SAVER.scr SECONDS
//
// Makes a black 320 x 240 borderless window at (100, 100), starts
// "SAVER.scr /p HWND" with that window's handle, and waits (up to 60 s) for
// a child window of the saver's process inside it.  Then it keeps the
// window SECONDS long (the test takes screenshots meanwhile), destroys it
// and waits up to 20 s for the saver to end.  Prints each step on stdout;
// exit 0 only if the child showed, filled the window and the saver ended
// with status 0 after the window was destroyed.
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

static const int WIDTH = 320, HEIGHT = 240;

static void pump(DWORD ms)
{
    DWORD end = GetTickCount() + ms;
    while ((LONG)(end - GetTickCount()) > 0) {
        MSG message;
        while (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        MsgWaitForMultipleObjects(0, NULL, FALSE, 10, QS_ALLINPUT);
    }
}

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: preview_host SAVER.scr SECONDS\n");
        return 2;
    }
    setvbuf(stdout, NULL, _IONBF, 0);
    WNDCLASSA window_class = {};
    window_class.lpfnWndProc = DefWindowProcA;
    window_class.hInstance = GetModuleHandleA(NULL);
    window_class.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
    window_class.lpszClassName = "preview_host";
    RegisterClassA(&window_class);
    HWND parent = CreateWindowExA(0, "preview_host", "preview host", WS_POPUP | WS_VISIBLE, 100,
                                  100, WIDTH, HEIGHT, NULL, NULL, window_class.hInstance, NULL);
    if (!parent) {
        printf("cannot create the parent window\n");
        return 1;
    }
    pump(200);

    char command[MAX_PATH + 64];
    snprintf(command, sizeof command, "\"%s\" /p %lu", argv[1], (unsigned long)(ULONG_PTR)parent);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION saver = {};
    if (!CreateProcessA(NULL, command, NULL, NULL, FALSE, 0, NULL, NULL, &startup, &saver)) {
        printf("cannot start %s\n", command);
        return 1;
    }
    printf("started %s\n", command);

    HWND child = NULL;
    for (int i = 0; i < 600 && !child; ++i) {
        pump(100);
        HWND c = GetWindow(parent, GW_CHILD);
        DWORD owner = 0;
        if (c && GetWindowThreadProcessId(c, &owner) && owner == saver.dwProcessId &&
            IsWindowVisible(c))
            child = c;
        if (WaitForSingleObject(saver.hProcess, 0) == WAIT_OBJECT_0)
            break;
    }
    if (!child) {
        DWORD status = 0;
        GetExitCodeProcess(saver.hProcess, &status);
        printf("no child window of the saver (saver status %lu)\n", status);
        TerminateProcess(saver.hProcess, 9);
        return 1;
    }
    RECT area;
    GetClientRect(child, &area);
    char class_name[64] = "";
    GetClassNameA(child, class_name, sizeof class_name);
    bool fills = area.right == WIDTH && area.bottom == HEIGHT;
    printf("child %s %ldx%ld\n", class_name, area.right, area.bottom);

    pump((DWORD)atoi(argv[2]) * 1000);
    bool running = WaitForSingleObject(saver.hProcess, 0) == WAIT_TIMEOUT;
    printf("saver %s before the window was destroyed\n", running ? "still running" : "had ended");
    DestroyWindow(parent);
    printf("parent destroyed\n");
    DWORD waited = WaitForSingleObject(saver.hProcess, 20000);
    DWORD status = 0;
    GetExitCodeProcess(saver.hProcess, &status);
    if (waited != WAIT_OBJECT_0) {
        printf("saver still running 20 s after the parent went\n");
        TerminateProcess(saver.hProcess, 9);
        return 1;
    }
    printf("saver ended with status %lu\n", status);
    return fills && running && status == 0 ? 0 : 1;
}
