// Helpers of the asset tool's tests: a scratch folder per test process, a
// run of shellwave-assets with its output and exit status, a file's bytes,
// writing fixture files.
#ifndef SHELLWAVE_TOOL_RUN_H
#define SHELLWAVE_TOOL_RUN_H

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tool_tests
{

// The scratch folder of this test process, <temp>/NAME-<pid>: made empty on
// first use, removed when the process ends.  Each test program names its
// own, so parallel runs of different programs never share one.
std::filesystem::path scratch_folder(const std::string &name);

struct ToolRun {
    int status;          // the exit status, or -1 if it did not exit
    std::string output;  // stdout and stderr together
};

// Runs shellwave-assets with the arguments (shell words), in folder when
// one is given.
ToolRun run_tool(const std::string &arguments, const std::string &folder = "");

// The file's bytes (none when it cannot be read).
std::vector<uint8_t> file_bytes(const std::filesystem::path &path);

// Writes the text or the bytes as the whole file, making its folders first.
void write_text(const std::filesystem::path &path, const std::string &text);
void write_bytes(const std::filesystem::path &path, const std::vector<uint8_t> &bytes);

// The path as one shell word, in single quotes.
std::string quoted(const std::filesystem::path &path);

}  // namespace tool_tests

#endif
