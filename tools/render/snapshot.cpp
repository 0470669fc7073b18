// The data as read once by the parent.  Every worker sets up its scene from
// the same bytes: a private copy of the three files, taken while nothing
// changes them, so a data folder rewritten during a render (an import into
// it) cannot give frames from two data sets.
#include "tools/render/render.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "src/common/data_location.h"
#include "tools/common/output_file.h"
#include "tools/common/read_file.h"

namespace render {

namespace {

// As much of each data file as the program reads, in the order of
// DATA_FILE_NAMES: an image of 256 x 256 texels of 4 bytes twice, a mesh of
// at most 65535 vertices and triangles.
const size_t DATA_MOST[DATA_FILE_COUNT] = {262144, 262144, 4 + 20 * 65535 + 8 * 65535};

std::string snapshot_folder;

bool read_all_three(const std::string &dir, std::vector<uint8_t> (&bytes)[DATA_FILE_COUNT],
                    std::string &error) {
    for (int i = 0; i < DATA_FILE_COUNT; ++i) {
        uint64_t size = 0;
        if (!read_prefix(dir + "/" + DATA_FILE_NAMES[i], DATA_MOST[i], bytes[i], size, error)) return false;
    }
    return true;
}

bool write_file(const std::string &path, const std::vector<uint8_t> &bytes) {
    FILE *file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

}  // namespace

bool snapshot_data(const std::string &dir, std::string &copy, std::string &error) {
    // Read until two reads in a row agree, so that files caught in the
    // middle of being replaced are not mixed.
    std::vector<uint8_t> first[DATA_FILE_COUNT], second[DATA_FILE_COUNT];
    if (!read_all_three(dir, first, error)) return false;
    for (int attempt = 0;; ++attempt) {
        if (!read_all_three(dir, second, error)) return false;
        bool same = true;
        for (int i = 0; i < DATA_FILE_COUNT; ++i) same = same && first[i] == second[i];
        if (same) break;
        if (attempt == 20) {
            error = "--data " + dir + ": the data files keep changing; render when they are written";
            return false;
        }
        usleep(50000);
        for (int i = 0; i < DATA_FILE_COUNT; ++i) first[i].swap(second[i]);
    }
    const char *tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/shellwave-render-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back(0);
    if (!mkdtemp(name.data())) {
        error = "cannot make a temporary folder in " + std::string(tmp && *tmp ? tmp : "/tmp") + ": " +
                std::strerror(errno);
        return false;
    }
    snapshot_folder = name.data();
    remember_temporary(snapshot_folder, true);
    for (int i = 0; i < DATA_FILE_COUNT; ++i) {
        std::string path = snapshot_folder + "/" + DATA_FILE_NAMES[i];
        remember_temporary(path);
        if (!write_file(path, first[i])) {
            error = "cannot write a copy of the data in " + snapshot_folder + ": " + std::strerror(errno);
            remove_snapshot();
            return false;
        }
    }
    copy = snapshot_folder;
    return true;
}

void remove_snapshot() {
    if (snapshot_folder.empty()) return;
    for (const char *file : DATA_FILE_NAMES) {
        std::string path = snapshot_folder + "/" + file;
        unlink(path.c_str());
        forget_temporary(path);
    }
    rmdir(snapshot_folder.c_str());
    forget_temporary(snapshot_folder);
    snapshot_folder.clear();
}

}  // namespace render
