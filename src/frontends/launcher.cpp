// shellwave: the command users start once shellwave is installed (the
// launcher; the program it runs is src/frontends/shellwave.cpp).
//
//   shellwave              the animation with the installed default data
//   shellwave --data DIR   the animation with the data files in DIR
//
// The program itself takes no command line and reads its data from the
// current folder; it is installed out of the PATH, in libexec/shellwave.
// This launcher checks the data folder the way the program's set-up reads
// it, so that a missing, unreadable or refused file is named in one line
// (status 1) before any window opens, then changes to that folder and
// replaces itself with the program: the program's exit status is the
// launcher's.  Both the program and the default data are found from the
// launcher's own place, so an install works under any prefix.
#include <CLI/CLI.hpp>

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "assets/load_checks.h"
#include "common/data_location.h"
#include "common/version.h"

namespace {

int fail(const std::string &message) {
    std::fprintf(stderr, "shellwave: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char **argv) {
    CLI::App app{"shellwave: a full-screen real-time 3D animation of glowing sphere shells and rippling "
                 "meshes; Escape ends it"};
    std::string data;
    app.add_option("--data", data,
                   "Folder with " SHELL_IMAGE_FILE ", " MESH_IMAGE_FILE " and " MESH_FILE
                   " (default: the installed default data)");
    app.set_version_flag("--version", "shellwave " SHELLWAVE_VERSION);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError &e) {
        // Help and version exit 0; every usage error exits 1 after CLI11's message.
        return app.exit(e) == 0 ? 0 : 1;
    }

    bool installed_data = app.count("--data") == 0;
    char program[PATH_MAX], folder[PATH_MAX];
    if (!installed_program(program, sizeof program) ||
        (installed_data && !installed_data_folder(INSTALLED_IN_BINDIR, folder, sizeof folder)))
        return fail("cannot tell where this launcher is installed");
    if (installed_data) data = folder;
    if (chdir(data.c_str()) != 0)
        return fail("cannot use the data folder " + data + ": " + std::strerror(errno));
    if (!try_load_data_files())
        return fail(std::string(load_failure) + " (data folder " + data + ")");

    char name[] = "shellwave";
    char *arguments[] = {name, nullptr};
    execv(program, arguments);
    return fail(std::string("cannot run ") + program + ": " + std::strerror(errno));
}
