// shellwave-assets in the web page's importer: what the worker asks the tool
// before it runs `import` on files dropped onto the page (web/import_worker.js).
//
// The dropped files lie together in the current folder, a model with its
// companions (an OBJ's MTL and textures, a glTF's buffers and pictures).  The
// model is the one file whose extension the import library reads; none or
// several is a one-line refusal.  The worker also takes from here the
// deadline the page keeps and the line it shows when the deadline passes, so
// that both are the desktop tool's.
#include "tools/assets/import/isolate.h"
#include "tools/assets/import/isolated_import.h"

#include <assimp/Importer.hpp>
#include <emscripten.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::string listed(const std::vector<std::string> &names) {
    std::string text;
    for (const std::string &name : names) text += (text.empty() ? "" : ", ") + name;
    return text;
}

void copy_out(const std::string &text, char *out, int size) {
    if (size > 0) std::snprintf(out, (size_t)size, "%s", text.c_str());
}

}  // namespace

// The model among the files in the current folder, written into out; 1 if
// there is exactly one, else 0 with the line that says why in out.
extern "C" EMSCRIPTEN_KEEPALIVE int choose_dropped_model(char *out, int size) {
    namespace fs = std::filesystem;
    std::vector<std::string> names, models;
    std::error_code ec;
    for (const fs::directory_entry &entry : fs::directory_iterator(".", ec))
        if (entry.is_regular_file(ec)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    Assimp::Importer importer;
    for (const std::string &name : names) {
        size_t dot = name.rfind('.');
        if (dot == std::string::npos || dot == 0) continue;
        std::string extension = name.substr(dot);
        for (char &c : extension) c = (char)std::tolower((unsigned char)c);
        if (importer.IsExtensionSupported(extension)) models.push_back(name);
    }
    if (models.size() == 1) {
        copy_out(models[0], out, size);
        return 1;
    }
    if (names.empty())
        copy_out("nothing was dropped that the page can read", out, size);
    else if (models.empty())
        copy_out(
            "none of the dropped files (" + listed(names) +
                ") is a model the importer reads; drop a model with its textures, or the three data files",
            out, size);
    else
        copy_out("the dropped files hold several models (" + listed(models) + "); drop one at a time", out,
                 size);
    return 0;
}

// The deadline of an import: its seconds, and how many times that progress
// can stretch it to.
extern "C" EMSCRIPTEN_KEEPALIVE int import_deadline_seconds() { return assets::import_limits().seconds; }
extern "C" EMSCRIPTEN_KEEPALIVE int import_deadline_span() { return assets::PROGRESS_SPAN_FACTOR; }

// The line for an import of model stopped at its deadline (whole_span: at the
// last deadline progress can reach).
extern "C" EMSCRIPTEN_KEEPALIVE void import_timeout_line(const char *model, int whole_span, char *out,
                                                         int size) {
    copy_out(assets::timeout_text(std::string(model) + ": " + assets::IMPORT_LIBRARY, assets::import_limits(),
                                  whole_span != 0),
             out, size);
}
