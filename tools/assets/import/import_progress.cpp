#include "tools/assets/import/import_progress.h"

#include <assimp/Importer.hpp>
#include <assimp/ProgressHandler.hpp>

namespace assets {

namespace {

// The library's estimate runs from 0 to 1 over reading and its steps.
class ReadingProgress : public Assimp::ProgressHandler {
public:
    bool Update(float fraction) override {
        if (fraction >= 0.0f) progress::stage_percent(100.0 * fraction);
        return true;  // never cancels the read
    }
};

}  // namespace

void watch_reading(Assimp::Importer &importer) {
    if (!progress::line_shown()) return;
    progress::begin_stage("reading");
    importer.SetProgressHandler(new ReadingProgress);  // the importer owns it
}

}  // namespace assets
