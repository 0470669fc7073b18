// shellwave-assets: makes the default data files and converts or inspects
// the program's data files.
//
//   shellwave-assets defaults DIR                write the three default files
//   shellwave-assets preview IN.raw OUT.png --for shell|mesh
//                                                show an image as its texture
//
// Every failure prints one line naming the file and the problem, exit 1.
#include "assets.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <map>

namespace {

const std::map<std::string, assets::Role> ROLES{{"shell", assets::Role::shell},
                                                {"mesh", assets::Role::mesh}};

int fail(const std::string &message) {
    std::fprintf(stderr, "shellwave-assets: %s\n", message.c_str());
    return 1;
}

int run_defaults(const std::string &dir) {
    std::string error;
    if (!assets::write_defaults(dir, error)) return fail(error);
    return 0;
}

// Writes the texture the program would make from an image file as a PNG.
int run_preview(const std::string &in, const std::string &out, assets::Role role) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!assets::read_bytes(in, bytes, error)) return fail(error);
    bytes.resize(assets::IMAGE_BYTES, 0);  // a short file reads as zeros
    std::vector<uint8_t> rgba(assets::IMAGE_BYTES);
    for (int i = 0; i < assets::IMAGE_SIZE * assets::IMAGE_SIZE; ++i)
        assets::rewrite_pixel(role, &bytes[4 * i], &rgba[4 * i]);
    if (!assets::write_png(out, assets::IMAGE_SIZE, assets::IMAGE_SIZE, rgba, error)) return fail(error);
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    CLI::App app{"shellwave-assets: makes, converts and inspects shellwave's data files"};
    app.require_subcommand(1);

    std::string defaults_dir;
    auto *defaults = app.add_subcommand(
        "defaults", "Write the default sp_txt1.raw, kar.raw and kar1.3d into DIR (created if missing)");
    defaults->add_option("DIR", defaults_dir, "Folder to write into")->required();

    std::string preview_in, preview_out;
    assets::Role preview_role = assets::Role::shell;
    auto *preview = app.add_subcommand(
        "preview", "Write the texture that the program makes from a .raw image as a 256x256 PNG");
    preview->add_option("IN", preview_in, "Image file (.raw)")->required();
    preview->add_option("OUT", preview_out, "PNG file to write")->required();
    preview->add_option("--for", preview_role, "Which texture the image is: shell or mesh")
        ->required()
        ->transform(CLI::CheckedTransformer(ROLES, CLI::ignore_case));

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError &e) {
        return app.exit(e);
    }
    if (*defaults) return run_defaults(defaults_dir);
    if (*preview) return run_preview(preview_in, preview_out, preview_role);
    return 1;
}
