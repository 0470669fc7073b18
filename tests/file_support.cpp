// The tests' helpers for folders, files and runs of the tools
// (file_support.h).
#include "tests/file_support.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>

#ifdef _WIN32
#include <direct.h>
#include <process.h>
#define getpid _getpid
#else
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

// The first call creates the folder and keeps its path in a static; later calls return that same
// path, so the process's tests share one folder.
std::string test_dir()
{
    static std::string dir;
    if (!dir.empty())
        return dir;
    const char *base = getenv("TMPDIR");
#ifdef _WIN32
    if (!base)
        base = getenv("TEMP");
    if (!base)
        base = ".";
    dir = std::string(base) + "\\shellwave-test-" + std::to_string(_getpid());
    _mkdir(dir.c_str());
    dir += "\\";
#else
    std::string pattern = std::string(base ? base : "/tmp") + "/shellwave-test-XXXXXX";
    // mkdtemp overwrites the six X characters in place, so it needs a writable copy that ends in a
    // zero byte.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back(0);
    if (!mkdtemp(name.data()))
        throw std::runtime_error("mkdtemp failed");
    dir = std::string(name.data()) + "/";
#endif
    return dir;
}

std::string write_file(const std::string &name, const bytes &content)
{
    std::string path = test_dir() + name;
    FILE *file = fopen(path.c_str(), "wb");
    if (!file)
        throw std::runtime_error("cannot write " + path);
    // An empty vector's data() may be null, so the write is skipped; fopen has already created the
    // empty file.
    if (!content.empty())
        fwrite(content.data(), 1, content.size(), file);
    fclose(file);
    return path;
}

bytes read_file(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

namespace tool_tests
{

namespace
{

// Ties a folder to an object's lifetime. The constructor first clears whatever an earlier process
// with the same pid left; a copy's destructor would delete the folder under the original.
struct ScratchFolder {
    fs::path path;
    explicit ScratchFolder(const std::string &name)
        : path(fs::temp_directory_path() / (name + "-" + std::to_string(getpid())))
    {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~ScratchFolder()
    {
        // The error_code overload reports failure without throwing; an exception leaving a
        // destructor would end the process.
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

}  // namespace

fs::path scratch_folder(const std::string &name)
{
    static std::map<std::string, ScratchFolder> folders;
    // try_emplace builds a ScratchFolder only for a new name. Building one for a known name would
    // empty the folder already in use.
    return folders.try_emplace(name, name).first->second.path;
}

void write_text(const fs::path &path, const std::string &text)
{
    if (!path.parent_path().empty())
        fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
}

void write_bytes(const fs::path &path, const bytes &content)
{
    if (!path.parent_path().empty())
        fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(content.data()), (std::streamsize)content.size());
}

std::string quoted(const fs::path &path)
{
    return "'" + path.string() + "'";
}

#ifndef _WIN32
ToolRun run_program(const std::string &program, const std::string &arguments,
                    const std::string &folder)
{
    // For program p, arguments "a b" and folder d the shell gets: cd 'd' && 'p' </dev/null a b
    // 2>&1. If cd fails, the program does not run and the status is that of cd.
    std::string command = (folder.empty() ? "" : "cd " + tool_tests::quoted(folder) + " && ") +
                          tool_tests::quoted(program) + " </dev/null " + arguments + " 2>&1";
    FILE *pipe = popen(command.c_str(), "r");
    ToolRun run{-1, ""};
    if (!pipe)
        return run;
    char chunk[4096];
    size_t n;
    // Reads to end of file before pclose, so a program with much output cannot block on a full
    // pipe.
    while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0)
        run.output.append(chunk, n);
    int raw = pclose(pipe);
    // pclose gives a wait status, not an exit code: on Linux exit code 3 arrives as 768.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}
#endif

}  // namespace tool_tests
