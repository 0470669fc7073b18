// shellwave-assets: the model import and the picture conversion in an
// isolated child process.  The child sends its results back as one payload
// of length-prefixed parts; the parent rebuilds them.
#include "tools/assets/import/isolated_import.h"

#include "tools/assets/picture.h"

#include <cstdio>
#include <cstring>
#include <sstream>

namespace assets {

namespace {

// Copies the elements' raw memory, so T must be trivially copyable, and both ends must agree on
// its layout. The empty case skips memcpy, since data() may then be null.
template <typename T>
std::vector<uint8_t> bytes_of(const std::vector<T> &values) {
    std::vector<uint8_t> out(values.size() * sizeof(T));
    if (!out.empty()) std::memcpy(out.data(), values.data(), out.size());
    return out;
}

template <typename T>
bool values_of(const std::vector<uint8_t> &bytes, std::vector<T> &values) {
    // A length that is not a whole number of elements is refused: with a 4-byte T, 10 bytes fail
    // and 12 give three values.
    if (bytes.size() % sizeof(T)) return false;
    values.resize(bytes.size() / sizeof(T));
    if (!bytes.empty()) std::memcpy(values.data(), bytes.data(), bytes.size());
    return true;
}

std::vector<uint8_t> text_bytes(const std::string &text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}
std::string text_of(const std::vector<uint8_t> &bytes) { return std::string(bytes.begin(), bytes.end()); }

// The report's numbers as one line of text (doubles to all their digits).
std::string numbers_of(const ImportReport &r) {
    // Six ints of at most 11 characters, two doubles of at most 24 and seven spaces come to 121,
    // well inside the buffer.
    char line[256];
    std::snprintf(line, sizeof line, "%d %d %d %d %d %d %.17g %.17g", r.meshes, r.vertices_before,
                  r.triangles_before, r.vertices_after, r.triangles_after, r.simplified ? 1 : 0,
                  r.simplify_error, r.simplify_error_absolute);
    return line;
}

// Reads the fields in the order numbers_of writes them, so the two formats must change together.
// The flag passes through an int because %d cannot store into a bool. On failure, r may already
// hold some of the numbers.
bool read_numbers(const std::string &text, ImportReport &r) {
    int simplified = 0;
    if (std::sscanf(text.c_str(), "%d %d %d %d %d %d %lg %lg", &r.meshes, &r.vertices_before,
                    &r.triangles_before, &r.vertices_after, &r.triangles_after, &simplified,
                    &r.simplify_error, &r.simplify_error_absolute) != 8)
        return false;
    r.simplified = simplified != 0;
    return true;
}

}  // namespace

IsolationLimits import_limits() {
    IsolationLimits limits;
    limits.memory_bytes = 2ull << 30;
    limits.seconds = 60;
    return limits;
}

// When the run itself fails, the outputs keep their old values and only error is set. When the
// payload turns out damaged, mesh and report have already been reset and may be partly filled, so
// callers should use them only after true.
bool import_model_isolated(const std::string &path, const ImportOptions &options, Mesh &mesh,
                           std::vector<uint8_t> &mesh_image, ImportReport &report, std::string &error,
                           const IsolationLimits &limits) {
    // The work fills its own locals and hands everything over through payload, because what a
    // child process writes into the caller's variables never reaches the parent. On Windows the
    // child arrives at this same call and ends inside it, so the code below runs only in the
    // parent.
    IsolationResult result =
        run_isolated(path, IMPORT_LIBRARY, limits, [&](std::vector<uint8_t> &payload, std::string &why) {
            Mesh m;
            std::vector<uint8_t> image;
            ImportReport r;
            if (!import_model(path, options, m, image, r, why)) return false;
            std::string dropped;
            for (const std::string &d : r.dropped) dropped += d + '\n';
            // The position of each part is the contract with the indexes used below; adding or
            // moving one means changing those and the count of 9.
            payload =
                pack_parts({bytes_of(m.positions), bytes_of(m.texcoords), bytes_of(m.triangles), image,
                            text_bytes(r.format), text_bytes(numbers_of(r)), text_bytes(r.simplify_method),
                            text_bytes(r.texture_used), text_bytes(dropped)});
            return true;
        });
    if (result.outcome != IsolationOutcome::done) {
        error = result.error;
        return false;
    }
    std::vector<std::vector<uint8_t>> parts;
    // Starting from fresh objects matters for report.dropped, which is appended to below and would
    // otherwise keep entries from an earlier import.
    mesh = Mesh{};
    report = ImportReport{};
    // The count is tested before any part is indexed, and the || chain stops at the first failure.
    if (!unpack_parts(result.payload, parts) || parts.size() != 9 || !values_of(parts[0], mesh.positions) ||
        !values_of(parts[1], mesh.texcoords) || !values_of(parts[2], mesh.triangles) ||
        !read_numbers(text_of(parts[5]), report)) {
        error = path + ": the import library's result came back damaged";
        return false;
    }
    mesh_image = parts[3];
    report.format = text_of(parts[4]);
    report.simplify_method = text_of(parts[6]);
    report.texture_used = text_of(parts[7]);
    std::istringstream dropped(text_of(parts[8]));
    // Each name was sent with a closing newline, so "a\nb\n" gives two entries and an empty part
    // gives none.
    for (std::string line; std::getline(dropped, line);) report.dropped.push_back(line);
    return true;
}

// Works like the model import, with two parts: the converted image and the source picture's size
// as text, such as "640 480".
bool picture_file_to_image_isolated(const std::string &path, Role role, std::vector<uint8_t> &image,
                                    int &width, int &height, std::string &error,
                                    const IsolationLimits &limits) {
    IsolationResult result = run_isolated(
        path, "the picture decoder", limits, [&](std::vector<uint8_t> &payload, std::string &why) {
            std::vector<uint8_t> rgba;
            int w = 0, h = 0;
            if (!decode_picture_file(path, rgba, w, h, why)) return false;
            payload = pack_parts({picture_to_image(rgba, w, h, role),
                                  text_bytes(std::to_string(w) + " " + std::to_string(h))});
            return true;
        });
    if (result.outcome != IsolationOutcome::done) {
        error = result.error;
        return false;
    }
    std::vector<std::vector<uint8_t>> parts;
    // The image must have exactly the fixed size, whatever the picture measured. The size text is
    // parsed last, so a wrong count or image length leaves width and height untouched; image is
    // assigned only once all checks pass.
    if (!unpack_parts(result.payload, parts) || parts.size() != 2 || parts[0].size() != (size_t)IMAGE_BYTES ||
        std::sscanf(text_of(parts[1]).c_str(), "%d %d", &width, &height) != 2) {
        error = path + ": the picture decoder's result came back damaged";
        return false;
    }
    image = parts[0];
    return true;
}

}  // namespace assets
