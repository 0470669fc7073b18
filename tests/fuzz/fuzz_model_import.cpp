// Fuzz target: the model import (the Open Asset Import Library, then our
// walk of its scene, seam splitting, simplification and texture packing)
// on any bytes, with the format hint that the first byte picks.
//
// The library is not ours and not built with the sanitizers; on hostile
// input it can crash, loop or exhaust memory by itself, which the tool
// turns into an error line by reading models in an isolated child process
// (tests/test_isolate.cpp and the tool's tests cover that).  So each input
// is first read by the library alone in such a child (by model_screen),
// with the import's read steps; inputs on which the library alone fails
// that way are skipped.
// The others are imported in this process, where the fuzzer sees coverage
// and the sanitizers watch our code: any report or failed check then is a
// finding in our code (or in what the library hands it).
#include <cmath>
#include <cstdint>
#include <string>

#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <unistd.h>

#include "tools/assets/assets.h"
#include "src/assets/load_checks.h"
#include "tests/fuzz/import_seeds.h"
#include "tools/assets/import/model_import.h"

namespace
{

bool write_all(int fd, const void *data, size_t size)
{
    const char *p = static_cast<const char *>(data);
    while (size > 0) {
        ssize_t n = write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;  // the fuzzer's timer
        if (n <= 0)
            return false;
        p += n;
        size -= (size_t)n;
    }
    return true;
}

// Whether the library alone, reading as the import does, ends normally.
// Asked of model_screen (beside this program, built without the
// sanitizers, started once): forking this large process for every input
// would cost far more than the import.
bool library_survives(const uint8_t *data, size_t size, const char *hint)
{
    static int to_screen = -1, from_screen = -1;
    if (to_screen < 0) {
        char self[4096];
        ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        std::string path(self, n > 0 ? (size_t)n : 0);
        path = path.substr(0, path.rfind('/') + 1) + "model_screen";
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0)
            __builtin_trap();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const char *argv[] = {path.c_str(), nullptr};
        pid_t child;
        if (posix_spawn(&child, path.c_str(), &actions, nullptr, const_cast<char **>(argv),
                        environ) != 0)
            __builtin_trap();  // the screen must be there
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        to_screen = in[1];
        from_screen = out[0];
        signal(SIGPIPE, SIG_IGN);
    }
    std::string head = std::string(hint) + "\n";
    uint8_t length[8];
    for (int k = 0; k < 8; ++k)
        length[k] = (uint8_t)((uint64_t)size >> (8 * k));
    char answer = 0;
    if (!write_all(to_screen, head.data(), head.size()) || !write_all(to_screen, length, 8) ||
        !write_all(to_screen, data, size))
        __builtin_trap();  // the screen itself failed
    ssize_t n;
    while ((n = read(from_screen, &answer, 1)) < 0 && errno == EINTR) {
    }
    if (n != 1)
        __builtin_trap();
    return answer == '1';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    static const std::string path = "/tmp/shellwave-fuzz-model-" + std::to_string(getpid()) + ".3d";
    const char *hint = MODEL_HINTS[data[0] % MODEL_HINT_COUNT];
    if (!library_survives(data + 1, size - 1, hint))
        return 0;
    assets::ImportOptions options;
    assets::Mesh mesh;
    std::vector<uint8_t> image;
    assets::ImportReport report;
    std::string error;
    if (!assets::import_model_from_memory(data + 1, size - 1, hint, options, mesh, image, report,
                                          error)) {
        if (error.empty() || error.find('\n') != std::string::npos)
            __builtin_trap();  // a refusal is one line
        return 0;
    }
    int v = mesh.vertex_count(), t = mesh.triangle_count();
    if (v < 1 || t < 1 || v > assets::MESH_LIMIT || t > assets::MESH_LIMIT)
        __builtin_trap();
    if (mesh.texcoords.size() != 2 * (size_t)v || mesh.positions.size() != 3 * (size_t)v ||
        mesh.triangles.size() != 4 * (size_t)t || image.size() != (size_t)assets::IMAGE_BYTES)
        __builtin_trap();
    for (int j = 0; j < t; ++j)
        for (int c = 0; c < 3; ++c)
            if (mesh.triangles[4 * j + c] >= v)
                __builtin_trap();
    for (float f : mesh.positions)
        if (!std::isfinite(f))
            __builtin_trap();
    if (report.vertices_after != v || report.triangles_after != t)
        __builtin_trap();
    std::string write_error;
    if (assets::write_bytes(path, assets::encode_mesh(mesh), write_error) &&
        !try_load_mesh_file(path.c_str()))
        __builtin_trap();  // the program would refuse what the tool wrote
    return 0;
}
