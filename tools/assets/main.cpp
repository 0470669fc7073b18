// shellwave-assets: makes the default data files and converts or inspects
// the program's data files.
//
//   shellwave-assets defaults DIR                write the three default files
//   shellwave-assets texture IN.png OUT.raw --for shell|mesh
//                                                a picture as an image file
//   shellwave-assets mesh IN.obj OUT.3d [--keep-units]
//                                                an OBJ model as a mesh file
//   shellwave-assets info FILE [--as image|mesh] what a data file holds
//   shellwave-assets preview IN.raw OUT.png --for shell|mesh
//                                                show an image as its texture
//
// Every failure prints one line naming the file and the problem, exit 1.
#include "assets.h"
#include "png_file.h"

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
    assets::FileToWrite png{out, [&](const std::string &temporary, std::string &why) {
                                if (write_png_file(temporary, assets::IMAGE_SIZE, assets::IMAGE_SIZE, 4,
                                                   rgba.data(), why))
                                    return true;
                                size_t at = why.find(temporary);  // name the file the user asked for
                                if (at != std::string::npos) why.replace(at, temporary.size(), out);
                                return false;
                            }};
    if (!assets::write_files({png}, error)) return fail(error);
    return 0;
}

int run_texture(const std::string &in, const std::string &out, assets::Role role) {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    std::string error;
    if (!read_png_file(in, width, height, rgba, error)) return fail(error);
    if (!assets::write_bytes(out, assets::picture_to_image(rgba, width, height, role), error)) return fail(error);
    std::printf("%s: %dx%d picture from %s, resampled to 256x256 for the %s texture\n", out.c_str(), width,
                height, in.c_str(), role == assets::Role::shell ? "shell" : "mesh");
    std::printf(role == assets::Role::shell
                    ? "  the shell texture has no red: the picture's green and blue show, its red is dropped\n"
                    : "  the mesh texture has no blue: the picture's red and green show, its blue is dropped\n");
    return 0;
}

int run_mesh(const std::string &in, const std::string &out, bool keep_units) {
    assets::Mesh mesh;
    std::string error, warnings;
    bool ok = assets::obj_to_mesh(in, keep_units, mesh, error, warnings);
    if (!warnings.empty()) std::fprintf(stderr, "%s: %s", in.c_str(), warnings.c_str());
    if (!ok) return fail(error);
    if (!assets::write_bytes(out, assets::encode_mesh(mesh), error)) return fail(error);
    std::printf("%s: %d vertices, %d triangles from %s (%s)\n", out.c_str(), mesh.vertex_count(),
                mesh.triangle_count(), in.c_str(),
                keep_units ? "OBJ units as scene units" : "centred and scaled to the default mesh's size");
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

    std::string texture_in, texture_out;
    assets::Role texture_role = assets::Role::shell;
    auto *texture = app.add_subcommand(
        "texture", "Turn a PNG picture into a 256x256 image file for the shell or the mesh texture");
    texture->add_option("IN", texture_in, "PNG picture, any size")->required();
    texture->add_option("OUT", texture_out, "Image file to write (.raw)")->required();
    texture->add_option("--for", texture_role, "Which texture: shell (no red) or mesh (no blue)")
        ->required()
        ->transform(CLI::CheckedTransformer(ROLES, CLI::ignore_case));

    std::string mesh_in, mesh_out;
    bool keep_units = false;
    auto *mesh = app.add_subcommand("mesh", "Turn a Wavefront OBJ model into a mesh file");
    mesh->add_option("IN", mesh_in, "OBJ model")->required();
    mesh->add_option("OUT", mesh_out, "Mesh file to write (.3d)")->required();
    mesh->add_flag("--keep-units", keep_units,
                   "Keep the OBJ's units as scene units instead of centring and scaling the model "
                   "to the default mesh's size");

    std::string info_file, info_as;
    auto *info = app.add_subcommand(
        "info", "Report what a .raw or .3d file holds and whether the program would accept it (exit 1 if not)");
    info->add_option("FILE", info_file, "Image (.raw) or mesh (.3d) file")->required();
    info->add_option("--as", info_as, "Read the file as this kind whatever its name: image or mesh")
        ->check(CLI::IsMember({"image", "mesh"}));

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError &e) {
        // Help exits 0; every usage error exits 1 after CLI11's message.
        return app.exit(e) == 0 ? 0 : 1;
    }
    if (*defaults) return run_defaults(defaults_dir);
    if (*texture) return run_texture(texture_in, texture_out, texture_role);
    if (*mesh) return run_mesh(mesh_in, mesh_out, keep_units);
    if (*info) return assets::report_file(info_file, info_as);
    if (*preview) return run_preview(preview_in, preview_out, preview_role);
    return 1;
}
