// shellwave-assets, the model import: the sandboxed access to the model's
// folder (see folder_access.h).
#include "tools/assets/import/folder_access.h"
#include "tools/common/utf8_path.h"

#include <assimp/DefaultIOSystem.h>

#include <algorithm>

namespace assets::model_import {

namespace {

// Files the library opens for the model (material libraries, buffers,
// external parts) come from the model's folder or below it only.
// Those it looks for and does not find are noted, so that a missing
// material library is reported rather than silently giving plain materials.
class FolderIO : public Assimp::DefaultIOSystem {
public:
    FolderIO(const std::vector<fs::path> &roots, const std::string &model, std::vector<std::string> &refused,
             std::vector<std::string> &missing)
        : roots_(roots), model_(model), refused_(refused), missing_(missing) {}
    bool Exists(const char *file) const override {
        if (!inside(utf8_path(file), roots_)) {
            note(refused_, file);
            return false;
        }
        bool there = DefaultIOSystem::Exists(file);
        return there;
    }
    Assimp::IOStream *Open(const char *file, const char *mode) override {
        if (!inside(utf8_path(file), roots_)) {
            note(refused_, file);
            return nullptr;
        }
        Assimp::IOStream *stream = DefaultIOSystem::Open(file, mode);
        if (!stream) note(missing_, named_in_folder(file));
        return stream;
    }

private:
    void note(std::vector<std::string> &list, const std::string &file) const {
        if (file.empty() || file == model_) return;
        if (std::find(list.begin(), list.end(), file) == list.end()) list.push_back(file);
    }
    // A file the library did not find, as the model names it: relative to
    // the model's folder.  The library's own guess of a material library
    // named after an OBJ file is no name of the model's.
    std::string named_in_folder(const std::string &file) const {
        std::string root = roots_.empty() ? "" : utf8_name(roots_[0]);
        std::string name = file;
        if (!root.empty() && name.compare(0, root.size(), root) == 0) name.erase(0, root.size());
        while (!name.empty() && name[0] == '/') name.erase(0, 1);
        std::string guess = utf8_name(utf8_path(model_).stem()) + ".mtl";
        return name == guess ? std::string() : name;
    }
    std::vector<fs::path> roots_;
    std::string model_;
    std::vector<std::string> &refused_, &missing_;
};

// For models in memory: no file at all.
class NoFilesIO : public Assimp::DefaultIOSystem {
public:
    bool Exists(const char *) const override { return false; }
    Assimp::IOStream *Open(const char *, const char *) override { return nullptr; }
};

// Letters A-Z as a-z, every other code unit as it is: names that differ
// only in the case of ASCII letters compare equal.
fs::path::string_type folded(fs::path::string_type name) {
    for (auto &c : name)
        if (c >= 'A' && c <= 'Z') c = (fs::path::value_type)(c - 'A' + 'a');
    return name;
}

}  // namespace

ModelFolder model_folder(const std::string &path) {
    ModelFolder place;
    place.folder = utf8_path(path).parent_path();
    if (place.folder.empty()) place.folder = ".";
    std::error_code ec;
    fs::path root = fs::weakly_canonical(fs::absolute(place.folder, ec), ec);
    if (root.has_parent_path() && root.filename().empty()) root = root.parent_path();  // "dir/" of "."
    place.roots.push_back(root);
    return place;
}

bool inside(const fs::path &file, const std::vector<fs::path> &roots) {
    std::error_code ec;
    fs::path p = fs::weakly_canonical(fs::absolute(file, ec), ec);  // absolute: a missing relative file too
    if (ec) return false;
    for (const fs::path &root : roots) {
        auto r = root.begin(), q = p.begin();
        for (; r != root.end() && q != p.end() && *q == *r; ++r, ++q) {}
        if (r == root.end()) return true;
    }
    return false;
}

Assimp::IOSystem *folder_io(const std::vector<fs::path> &roots, const std::string &model,
                            std::vector<std::string> &refused, std::vector<std::string> &missing) {
    return new FolderIO(roots, model, refused, missing);
}

Assimp::IOSystem *no_files_io() { return new NoFilesIO; }

Found find_ignoring_case(const fs::path &folder, const std::string &relative, fs::path &found,
                         std::string &several) {
    std::error_code ec;
    fs::path at = folder;
    size_t start = 0;
    for (;;) {
        size_t slash = relative.find('/', start);
        std::string part =
            relative.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        bool last = slash == std::string::npos;
        if (!part.empty() && part != ".") {
            fs::path exact = at / utf8_path(part);
            if (part == ".." || fs::exists(exact, ec)) {
                at = exact;
            } else {
                fs::path::string_type wanted = folded(utf8_path(part).native());
                std::vector<fs::path> matches;
                for (fs::directory_iterator it(at, ec), end; !ec && it != end; it.increment(ec))
                    if (folded(it->path().filename().native()) == wanted) matches.push_back(it->path());
                if (matches.empty()) return Found::none;
                if (matches.size() > 1) {
                    std::sort(matches.begin(), matches.end());
                    several.clear();
                    for (const fs::path &m : matches)
                        several += (several.empty() ? "" : " and ") + utf8_name(m.filename());
                    return Found::several;
                }
                at = matches[0];
            }
        }
        if (last) break;
        start = slash + 1;
    }
    if (!fs::is_regular_file(at, ec)) return Found::none;
    found = at;
    return Found::file;
}

}  // namespace assets::model_import
