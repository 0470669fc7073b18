// The tests' helpers for folders, files and runs of the tools: private
// folders and the files in them, and runs of the tools as a user runs them
// (their exit status and output).
#ifndef SHELLWAVE_TESTS_FILE_SUPPORT_H
#define SHELLWAVE_TESTS_FILE_SUPPORT_H

#include <filesystem>
#include <string>
#include <vector>

typedef std::vector<unsigned char> bytes;

// A fresh empty folder for this test process; the name ends in a separator.
std::string test_dir();
// Writes the bytes as the file NAME of test_dir(); returns its path.
std::string write_file(const std::string &name, const bytes &content);
// The file's bytes (none when it cannot be read).
bytes read_file(const std::filesystem::path &path);

namespace tool_tests
{

// The scratch folder of this test process, <temp>/NAME-<pid>: made empty on
// first use, removed when the process ends.  Each test program names its
// own, so parallel runs of different programs never share one.
std::filesystem::path scratch_folder(const std::string &name);

// Writes the text or the bytes as the whole file, making its folders first.
void write_text(const std::filesystem::path &path, const std::string &text);
void write_bytes(const std::filesystem::path &path, const bytes &content);

// The path as one shell word, in single quotes.
std::string quoted(const std::filesystem::path &path);

// ---- Runs of the tools (Linux) ----

struct ToolRun {
    int status;          // the exit status, or -1 if it did not exit
    std::string output;  // stdout and stderr together
};

// Runs the program with the arguments (shell words, after the program's
// name), stdin from /dev/null, in folder when one is given.
ToolRun run_program(const std::string &program, const std::string &arguments,
                    const std::string &folder = "");

#ifdef SHELLWAVE_ASSETS_TOOL
// shellwave-assets, as run_program runs it.
inline ToolRun run_tool(const std::string &arguments, const std::string &folder = "")
{
    return run_program(SHELLWAVE_ASSETS_TOOL, arguments, folder);
}
#endif

}  // namespace tool_tests

#endif
