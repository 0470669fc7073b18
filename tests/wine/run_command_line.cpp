// run_command_line: starts a program with a command line exactly as
// written (`wine PROGRAM ARGS...` would quote and escape each argument),
// with this process's standard handles, and ends with its status.
//
//   run_command_line PROGRAM LINE      runs PROGRAM with "PROGRAM" LINE
#include <windows.h>
#include <shellapi.h>

#include <stdio.h>
#include <wchar.h>

int main()
{
    int count = 0;
    wchar_t **arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments || count != 3) {
        fprintf(stderr, "usage: run_command_line PROGRAM LINE\n");
        return 2;
    }
    static wchar_t line[32768];
    _snwprintf(line, 32767, L"\"%ls\" %ls", arguments[1], arguments[2]);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION child;
    if (!CreateProcessW(arguments[1], line, NULL, NULL, TRUE, 0, NULL, NULL, &startup, &child)) {
        fprintf(stderr, "run_command_line: cannot start the program (error %lu)\n", GetLastError());
        return 2;
    }
    WaitForSingleObject(child.hProcess, INFINITE);
    DWORD status = 2;
    GetExitCodeProcess(child.hProcess, &status);
    return (int)status;
}
