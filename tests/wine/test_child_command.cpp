// The quoting of a child's command line (src/frontends/scr/child_command.cpp),
// compiled for Windows and run under Wine: each argument is written as the
// table says, and Windows' own splitting of the line (CommandLineToArgvW,
// which follows the C run-time's rules) gives every argument back.
#include "src/frontends/scr/child_command.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

namespace {

struct Case {
    const wchar_t *argument, *written;
};

const Case CASES[] = {
    {L"plain", L"\"plain\""},
    {L"", L"\"\""},
    {L"with blank\tand tab", L"\"with blank\tand tab\""},
    {L"Z:\\models\\", L"\"Z:\\models\\\\\""},                  // a folder: the trailing one doubled
    {L"Z:\\models\\\\", L"\"Z:\\models\\\\\\\\\""},            // two trailing ones
    {L"C:\\a b\\c.obj", L"\"C:\\a b\\c.obj\""},                // inner backslashes stay single
    {L"say \"hi\"", L"\"say \\\"hi\\\"\""},                    // quotes of the argument
    {L"a\\\"b", L"\"a\\\\\\\"b\""},                            // a backslash before a quote
    {L"\\\\server\\share\\", L"\"\\\\server\\share\\\\\""},    // leading ones stay single
    {L"\\", L"\"\\\\\""},
    {L"\"", L"\"\\\"\""},
    {L"\u65e5\u672c\\cube.obj", L"\"\u65e5\u672c\\cube.obj\""},  // not ASCII
};

std::vector<std::wstring> split(const wchar_t *line) {
    int count = 0;
    wchar_t **arguments = CommandLineToArgvW(line, &count);
    std::vector<std::wstring> out;
    for (int i = 0; arguments && i < count; ++i) out.push_back(arguments[i]);
    LocalFree(arguments);
    return out;
}

TEST(ChildCommand, EachArgumentIsWrittenAsWindowsRulesRequire) {
    for (const Case &c : CASES) {
        wchar_t line[256] = L"";
        ASSERT_TRUE(append_argument(line, 256, c.argument));
        EXPECT_EQ(std::wstring(line), c.written) << "argument #" << (&c - CASES);
    }
}

TEST(ChildCommand, TheChildGetsEveryArgumentBackAfterTheProgram) {
    wchar_t line[2048] = L"";
    ASSERT_TRUE(append_argument(line, 2048, L"Z:\\tools\\shellwave-assets.exe"));
    std::vector<std::wstring> want{L"Z:\\tools\\shellwave-assets.exe"};
    for (const Case &c : CASES) {
        ASSERT_TRUE(append_argument(line, 2048, c.argument));
        want.push_back(c.argument);
    }
    ASSERT_TRUE(append_argument(line, 2048, L"last"));
    want.push_back(L"last");
    EXPECT_EQ(split(line), want);
}

TEST(ChildCommand, AnArgumentThatDoesNotFitLeavesTheLineAsItWas) {
    // "import" after the program: a blank, the quotes, six letters, the
    // terminator; then "a\" needs four more and its trailing backslash two.
    wchar_t line[32] = L"\"tool\"";
    const int exact = 6 + 1 + 8 + 1;
    EXPECT_FALSE(append_argument(line, exact - 1, L"import"));
    EXPECT_EQ(std::wstring(line), L"\"tool\"");
    EXPECT_TRUE(append_argument(line, exact, L"import"));
    EXPECT_EQ(std::wstring(line), L"\"tool\" \"import\"");
    EXPECT_FALSE(append_argument(line, exact + 6 - 1, L"a\\"));
    EXPECT_EQ(std::wstring(line), L"\"tool\" \"import\"");
    EXPECT_TRUE(append_argument(line, exact + 6, L"a\\"));
    EXPECT_EQ(std::wstring(line), L"\"tool\" \"import\" \"a\\\\\"");
}

}  // namespace
