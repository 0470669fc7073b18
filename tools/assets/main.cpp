// shellwave-assets: makes the default data files and converts or inspects
// the program's data files.
//
//   shellwave-assets defaults DIR                write the three default files
//   shellwave-assets import MODEL DIR [--keep-units] [--no-simplify]
//                                                a model as a data folder
//   shellwave-assets texture IN.png|IN.jpg OUT.raw --for shell|mesh
//                                                a picture as an image file
//   shellwave-assets mesh MODEL OUT.3d [--keep-units] [--no-simplify]
//                                                a model as a mesh file
//   shellwave-assets info FILE [--as image|mesh] what a data file holds
//   shellwave-assets info [--data DIR]           what the three data files of
//                                                DIR hold (default: the current
//                                                folder, or the installed data)
//   shellwave-assets preview IN.raw OUT.png --for shell|mesh
//                                                show an image as its texture
//
// Every failure prints one line naming the file and the problem, exit 1.
// Models and pictures are read in a child process under memory and time
// limits (isolated_import.h), so a fault of a library on a hostile file is
// such a line too.
#include "tools/assets/assets.h"
#include "src/common/data_location.h"
#include "tools/common/count_words.h"
#include "tools/common/data_folder.h"
#include "tools/assets/default_images.h"
#include "tools/assets/folder_lock.h"
#include "tools/assets/import/isolated_import.h"
#include "tools/assets/import/model_import.h"
#include "tools/assets/picture.h"
#include "tools/common/progress.h"
#include "tools/assets/view_fit.h"
#include "tools/common/png_file.h"
#include "tools/common/file_ops.h"
#include "tools/common/utf8_path.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>

namespace {

const std::map<std::string, assets::Role> ROLES{{"shell", assets::Role::shell}, {"mesh", assets::Role::mesh}};

// Where the report of what was made goes: standard output, unless the
// file made is standard output itself (`mesh model.obj /dev/stdout |
// ...`), whose reader takes only the file's bytes.
FILE *report_out = stdout;

void report_to_stderr_if_stdout(const std::string &out) {
    if (out == "/dev/stdout" || out == "/dev/fd/1" || out == "/proc/self/fd/1") report_out = stderr;
}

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
    uint64_t size = 0;
    if (!read_prefix(in, assets::IMAGE_BYTES, bytes, size, error)) return fail(error);
    bytes.resize(assets::IMAGE_BYTES, 0);  // a short file reads as zeros
    std::vector<uint8_t> rgba(assets::IMAGE_BYTES);
    for (int i = 0; i < assets::IMAGE_SIZE * assets::IMAGE_SIZE; ++i)
        assets::rewrite_pixel(role, &bytes[4 * i], &rgba[4 * i]);
    assets::FileToWrite png{
        out, [&](const std::string &temporary, std::string &why) {
            if (write_png_file(temporary, assets::IMAGE_SIZE, assets::IMAGE_SIZE, 4, rgba.data(), why))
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
    std::vector<uint8_t> image;
    std::string error;
    if (!assets::picture_file_to_image_isolated(in, role, image, width, height, error)) return fail(error);
    if (!assets::write_bytes(out, image, error)) return fail(error);
    std::fprintf(report_out, "%s: %dx%d picture from %s, resampled to 256x256 for the %s texture\n",
                 out.c_str(), width, height, in.c_str(), role == assets::Role::shell ? "shell" : "mesh");
    std::fprintf(
        report_out,
        role == assets::Role::shell
            ? "  the shell texture has no red: the picture's green and blue show, its red is dropped\n"
            : "  the mesh texture has no blue: the picture's red and green show, its blue is dropped\n");
    return 0;
}

// The import of a model on the terminal's status line while it runs: its
// stages, and in the end one summary line (nothing unless stderr is a
// terminal).
void import_line(const std::string &in) {
    progress::open_line("shellwave-assets: " + utf8_name(utf8_path(in).filename()));
}

void import_summary(const std::string &done) {
    if (!progress::line_shown()) return;
    char took[32];
    std::snprintf(took, sizeof took, " in %.1f s", progress::seconds_open());
    std::string stages = progress::stage_times();
    progress::end_with("shellwave-assets: " + done + took + (stages.empty() ? "" : " (" + stages + ")"));
}

std::string mesh_counts(const assets::Mesh &mesh) {
    return count_of(mesh.vertex_count(), "vertex", "vertices") + ", " +
           count_of(mesh.triangle_count(), "triangle", "triangles");
}

// What the import did, on standard output.
void print_import(const std::string &in, const assets::ImportReport &report, const assets::Mesh &mesh,
                  bool keep_units) {
    std::fprintf(report_out, "%s: read as %s, %s placed\n", in.c_str(), report.format.c_str(),
                 count_of(report.meshes, "mesh", "meshes").c_str());
    std::fprintf(report_out, "  %s (one per distinct position and texture coordinate pair), %s\n",
                 count_of(report.vertices_before, "vertex", "vertices").c_str(),
                 count_of(report.triangles_before, "triangle", "triangles").c_str());
    if (report.simplified && report.simplify_error < 0)
        std::fprintf(report_out, "  reduced to %d vertices, %d triangles: %s (no error estimate)\n",
                     report.vertices_after, report.triangles_after, report.simplify_method.c_str());
    else if (report.simplified)
        std::fprintf(
            report_out,
            "  simplified with meshoptimizer (%s) to %d vertices, %d triangles; estimated error %.3g %% "
            "of the model's size (%.4g model units)\n",
            report.simplify_method.c_str(), report.vertices_after, report.triangles_after,
            100.0 * report.simplify_error, report.simplify_error_absolute);
    if (!keep_units) std::fprintf(report_out, "  centred and scaled to the default mesh's size\n");
    for (const std::string &line : keep_units ? assets::keep_units_report(mesh) : std::vector<std::string>())
        std::fprintf(report_out, "  %s\n", line.c_str());
    for (const std::string &d : report.dropped) std::fprintf(report_out, "  dropped: %s\n", d.c_str());
}

// The model read in the isolated child with the import's status line on the
// terminal; false with the line ended and the reason in error.
bool import_shown(const std::string &in, bool keep_units, bool simplify, bool texture, assets::Mesh &mesh,
                  std::vector<uint8_t> &image, assets::ImportReport &report, std::string &error) {
    assets::ImportOptions options;
    options.keep_units = keep_units;
    options.simplify = simplify;
    options.texture = texture;
    import_line(in);
    bool imported = assets::import_model_isolated(in, options, mesh, image, report, error);
    progress::clear_line();
    if (!imported) progress::end_with("");
    return imported;
}

// The mesh-only form of import: the model's own texture coordinates.
int run_mesh(const std::string &in, const std::string &out, bool keep_units, bool simplify) {
    assets::Mesh mesh;
    std::vector<uint8_t> image;
    assets::ImportReport report;
    std::string error;
    if (!import_shown(in, keep_units, simplify, false, mesh, image, report, error)) return fail(error);
    if (!assets::write_bytes(out, assets::encode_mesh(mesh), error)) {
        progress::end_with("");
        return fail(error);
    }
    print_import(in, report, mesh, keep_units);
    std::fprintf(report_out, "%s: %s\n", out.c_str(), mesh_counts(mesh).c_str());
    std::fflush(report_out);
    import_summary("made " + out + " from " + in);
    return 0;
}

// A ready data folder from a model: kar1.3d, kar.raw, and the default
// sp_txt1.raw unless the folder has one.  The three files are data files:
// in the folder, each must be a regular file (or a link to one) or absent.
int run_import(const std::string &in, const std::string &dir, bool keep_units, bool simplify) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(utf8_path(dir), ec);
    if (!fs::is_directory(utf8_path(dir), ec)) return fail(dir + ": cannot make the folder");
    std::string error;
    FolderLock lock;
    if (!lock_folder(dir, lock, error)) return fail(error);
    std::string mesh_path = utf8_name(utf8_path(dir) / MESH_FILE),
                image_path = utf8_name(utf8_path(dir) / MESH_IMAGE_FILE),
                shell_path = utf8_name(utf8_path(dir) / SHELL_IMAGE_FILE);
    bool has_shell = false;
    for (const std::string &path : {mesh_path, image_path, shell_path}) {
        fs::file_status status = fs::status(utf8_path(path), ec);
        if (!fs::exists(status)) continue;
        if (!fs::is_regular_file(status))
            return fail(path + ": " + (fs::is_directory(status) ? "a folder" : "not a regular file") +
                        " has the name of a data file; move it away first");
        has_shell |= path == shell_path;
    }
    assets::Mesh mesh;
    std::vector<uint8_t> image;
    assets::ImportReport report;
    if (!import_shown(in, keep_units, simplify, true, mesh, image, report, error)) return fail(error);
    std::vector<uint8_t> mesh_bytes = assets::encode_mesh(mesh), shell;
    std::vector<assets::FileToWrite> files{assets::file_of_bytes(mesh_path, mesh_bytes),
                                           assets::file_of_bytes(image_path, image)};
    if (!has_shell) {
        shell = assets::default_image(assets::Role::shell);
        files.push_back(assets::file_of_bytes(shell_path, shell));
    }
    if (!assets::write_files(files, error)) {
        progress::end_with("");
        return fail(error);
    }
    print_import(in, report, mesh, keep_units);
    std::fprintf(report_out, "%s: %s\n", mesh_path.c_str(), mesh_counts(mesh).c_str());
    std::fprintf(report_out, "%s: %s (the mesh texture shows red and green; blue is dropped)\n",
                 image_path.c_str(), report.texture_used.c_str());
    std::fprintf(report_out, "%s: %s\n", shell_path.c_str(), has_shell ? "kept" : "the default shell image");
    std::fflush(report_out);
    import_summary("imported " + in + " into " + dir);
    unlock_folder(lock);
    return 0;
}

// The three data files of a folder, each as `info FILE` reports it; 1 if
// the program would refuse any of them.
int run_info_folder(const std::string &dir) {
    int status = 0;
    for (const char *name : DATA_FILE_NAMES)
        if (assets::report_file(dir + "/" + name, "") != 0) status = 1;
    return status;
}

}  // namespace

// A file name that begins with a dash reads as an option: before CLI11
// takes it for something else, say how to give it (after --).
bool dash_name_before_end(int argc, char **argv) {
    static const char *const known[] = {"--help",        "-h",    "--version", "--keep-units",
                                        "--no-simplify", "--for", "--as",      "--data"};
    for (int i = 1; i < argc; ++i) {
        std::string word = argv[i];
        if (word == "--") return false;
        if (word.size() < 2 || word[0] != '-') continue;
        std::string name = word.substr(0, word.find('='));
        bool is_option = false;
        for (const char *k : known) is_option |= name == k;
        if (is_option) continue;
        std::fprintf(stderr,
                     "shellwave-assets: unknown option %s; a file whose name begins with - goes after --, "
                     "as in: shellwave-assets import -- %s DIR\n",
                     word.c_str(), word.c_str());
        return true;
    }
    return false;
}

int main(int argc, char **argv) {
    arguments_in_utf8(argc, argv);
    if (dash_name_before_end(argc, argv)) return 1;
    CLI::App app{"shellwave-assets: makes, converts and inspects shellwave's data files"};
    // A path such as /home/me/model.glb is a file on every platform, not a
    // Windows-style option (the subcommands take this from the app).
    app.allow_windows_style_options(false);
    app.require_subcommand(1);
    app.set_version_flag("--version", "shellwave-assets " SHELLWAVE_VERSION);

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
        "texture", "Turn a PNG or JPEG picture into a 256x256 image file for the shell or the mesh texture");
    texture->add_option("IN", texture_in, "PNG or JPEG picture, up to 8192x8192 pixels")->required();
    texture->add_option("OUT", texture_out, "Image file to write (.raw)")->required();
    texture->add_option("--for", texture_role, "Which texture: shell (no red) or mesh (no blue)")
        ->required()
        ->transform(CLI::CheckedTransformer(ROLES, CLI::ignore_case));

    std::string import_in, import_dir;
    bool import_keep_units = false, import_no_simplify = false;
    auto *import = app.add_subcommand(
        "import",
        "Turn a 3D model (glTF, OBJ, FBX, Collada, 3DS, PLY, STL, Blender, ...) into a data folder: "
        "kar1.3d, kar.raw from its texture, and the default sp_txt1.raw unless DIR has one");
    import->add_option("MODEL", import_in, "Model file")->required();
    import->add_option("DIR", import_dir, "Folder to write into (created if missing)")->required();
    import->add_flag("--keep-units", import_keep_units,
                     "Keep the model's units as scene units instead of centring and scaling the model "
                     "to the default mesh's size");
    import->add_flag("--no-simplify", import_no_simplify,
                     "Refuse a model beyond 5000 vertices or triangles instead of simplifying it");

    std::string mesh_in, mesh_out;
    bool keep_units = false, no_simplify = false;
    auto *mesh =
        app.add_subcommand("mesh", "Turn a 3D model into a mesh file only (the mesh part of import)");
    mesh->add_option("IN", mesh_in, "Model file (any format import reads)")->required();
    mesh->add_option("OUT", mesh_out, "Mesh file to write (.3d)")->required();
    mesh->add_flag("--keep-units", keep_units,
                   "Keep the model's units as scene units instead of centring and scaling the model "
                   "to the default mesh's size");
    mesh->add_flag("--no-simplify", no_simplify,
                   "Refuse a model beyond 5000 vertices or triangles instead of simplifying it");

    std::string info_file, info_as, info_data;
    auto *info = app.add_subcommand(
        "info",
        "Report what a .raw or .3d file holds and whether the program would accept it (exit 1 if not); "
        "without FILE, the three data files of a folder");
    auto *info_file_option = info->add_option("FILE", info_file, "Image (.raw) or mesh (.3d) file");
    info->add_option("--data", info_data,
                     "Without FILE: the folder whose data files to report (default: the current folder; an "
                     "installed copy uses its default data where the current folder has none)")
        ->excludes(info_file_option);
    info->add_option("--as", info_as, "Read the file as this kind whatever its name: image or mesh")
        ->check(CLI::IsMember({"image", "mesh"}));

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError &e) {
        // Help exits 0; every usage error exits 1 after CLI11's message.
        return app.exit(e) == 0 ? 0 : 1;
    }
    if (*defaults) return run_defaults(defaults_dir);
    report_to_stderr_if_stdout(*texture ? texture_out : *mesh ? mesh_out : "");
    if (*texture) return run_texture(texture_in, texture_out, texture_role);
    if (*import) return run_import(import_in, import_dir, import_keep_units, !import_no_simplify);
    if (*mesh) return run_mesh(mesh_in, mesh_out, keep_units, !no_simplify);
    if (*info && !info_file.empty()) return assets::report_file(info_file, info_as);
    if (*info)
        return run_info_folder(info_data.empty() ? default_data_folder("shellwave-assets") : info_data);
    if (*preview) return run_preview(preview_in, preview_out, preview_role);
    return 1;
}
