// model_screen: reads models with the import library alone, with the
// import's read steps and no other file opened, each in an isolated child
// process, and answers whether the library ended normally (read or refused
// the model) or crashed, hung or ran out of memory.  Built without the
// sanitizers and kept running, so fuzz_model_import can ask it cheaply
// whether a fault on an input is the library's own.
//
// Requests on standard input, one after another: the format hint and a
// newline, an 8-byte little-endian length, the model's bytes.  Answers on
// standard output, one byte each: '1' the library survived, '0' it did not.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <assimp/DefaultIOSystem.h>
#include <assimp/Importer.hpp>
#include <assimp/config.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <unistd.h>

#include "tools/assets/import/isolate.h"

namespace
{

class NoFiles : public Assimp::DefaultIOSystem
{
  public:
    bool Exists(const char *) const override
    {
        return false;
    }
    Assimp::IOStream *Open(const char *, const char *) override
    {
        return nullptr;
    }
};

bool read_all(void *to, size_t size)
{
    char *p = static_cast<char *>(to);
    while (size > 0) {
        ssize_t n = read(0, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= (size_t)n;
    }
    return true;
}

}  // namespace

int main()
{
    for (;;) {
        std::string hint;
        char c;
        while (read_all(&c, 1) && c != '\n')
            hint += c;
        uint8_t head[8];
        if (!read_all(head, 8))
            return 0;  // no more requests
        uint64_t size = 0;
        for (int k = 0; k < 8; ++k)
            size |= (uint64_t)head[k] << (8 * k);
        std::vector<uint8_t> data(size);
        if (!read_all(data.data(), data.size()))
            return 1;
        assets::IsolationLimits limits;
        limits.seconds = 5;
        assets::IsolationResult result = assets::run_isolated(
            "input", "the import library", limits, [&](std::vector<uint8_t> &, std::string &) {
                // As the import reads (tools/assets/import/model_import.cpp:
                // set_up, then stepped): the file with no step, its
                // animations dropped, then the read steps.
                Assimp::Importer importer;
                importer.SetPropertyBool(AI_CONFIG_IMPORT_NO_SKELETON_MESHES, true);
                importer.SetIOHandler(new NoFiles);
                const aiScene *scene =
                    importer.ReadFileFromMemory(data.data(), data.size(), 0, hint.c_str());
                if (scene) {
                    aiScene *own = const_cast<aiScene *>(scene);
                    for (unsigned i = 0; own->mAnimations && i < own->mNumAnimations; ++i)
                        delete own->mAnimations[i];
                    delete[] own->mAnimations;
                    own->mAnimations = nullptr;
                    own->mNumAnimations = 0;
                    importer.ApplyPostProcessing(aiProcess_Triangulate | aiProcess_SortByPType |
                                                 aiProcess_ValidateDataStructure |
                                                 aiProcess_TransformUVCoords);
                }
                return true;
            });
        char answer = result.outcome == assets::IsolationOutcome::done ? '1' : '0';
        if (write(1, &answer, 1) != 1)
            return 1;
    }
}
