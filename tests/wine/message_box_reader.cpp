// message_box_reader: reads and answers another program's message box in
// the screen saver's tests under Wine.
//
//   message_box_reader TITLE
//
// Waits up to 60 s for a top-level window titled TITLE, prints the text of
// each of its controls (one line per line of text), then presses its OK
// button.  Exit 0 if the box was found and answered, 1 if not.
#include <windows.h>

#include <stdio.h>
#include <string.h>

static BOOL CALLBACK print_control(HWND control, LPARAM)
{
    char text[2048] = "";
    DWORD_PTR length = 0;
    SendMessageTimeoutA(control, WM_GETTEXT, sizeof text, (LPARAM)text, SMTO_ABORTIFHUNG, 5000,
                        &length);
    char class_name[64] = "";
    GetClassNameA(control, class_name, sizeof class_name);
    for (char *line = strtok(text, "\r\n"); line; line = strtok(NULL, "\r\n"))
        printf("%s: %s\n", class_name, line);
    return TRUE;
}

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: message_box_reader TITLE\n");
        return 2;
    }
    setvbuf(stdout, NULL, _IONBF, 0);
    HWND box = NULL;
    for (int i = 0; i < 600 && !box; ++i) {
        box = FindWindowA(NULL, argv[1]);
        if (!box)
            Sleep(100);
    }
    if (!box) {
        printf("no window titled %s\n", argv[1]);
        return 1;
    }
    Sleep(200);  // the box fills its controls as it opens
    EnumChildWindows(box, print_control, 0);
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    return 0;
}
