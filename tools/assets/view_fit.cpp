#include "tools/assets/view_fit.h"

#include <cmath>
#include <cstdio>

namespace assets {

namespace {

std::string number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3g", v);
    return text;
}

}  // namespace

double default_reach() { return default_mesh_half_extent() * LOAD_SCALE; }

std::vector<std::string> keep_units_report(const Mesh &mesh) {
    // In scene units: the file's positions times the load scale.
    double lo[3] = {INFINITY, INFINITY, INFINITY}, hi[3] = {-INFINITY, -INFINITY, -INFINITY}, reach = 0.0;
    for (size_t i = 0; i < mesh.positions.size(); ++i) {
        double p = mesh.positions[i] * LOAD_SCALE;
        int k = (int)(i % 3);
        lo[k] = std::fmin(lo[k], p);
        hi[k] = std::fmax(hi[k], p);
        reach = std::fmax(reach, std::fabs(p));
    }
    double across = 0.0;
    for (int k = 0; k < 3; ++k) across = std::fmax(across, hi[k] - lo[k]);
    double usual = default_reach(), times = reach / usual;
    std::vector<std::string> lines{"model units kept as scene units: the model is " + number(across) +
                                   " units across and reaches " + number(reach) +
                                   " units from the centre of the scene (the default mesh reaches " +
                                   number(usual) + ")"};
    const std::string advice = "; drop --keep-units to have it centred and scaled to fit";
    if (times > FIT_LARGEST)
        lines.push_back("that is " + number(times) +
                        " times as far as the default mesh, more than the view shows "
                        "whole (about " +
                        number(FIT_LARGEST * usual) +
                        "): expect the screen filled with one "
                        "colour, or an empty view" +
                        advice);
    else if (times < FIT_SMALLEST)
        lines.push_back("that is " + number(times) +
                        " of the default mesh's reach, under a tenth of it: it will "
                        "show as a speck" +
                        advice);
    return lines;
}

}  // namespace assets
