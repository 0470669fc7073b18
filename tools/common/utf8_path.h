// File names inside the tools are UTF-8 strings on every platform: on
// Windows the command line's names are taken in UTF-8 (file_ops.h,
// arguments_in_utf8), since the ANSI code page cannot hold every name.  A
// std::filesystem::path made from a plain std::string would read it in the
// C library's narrow encoding instead, so names go to and come from paths
// through these two.  On Linux both are the bytes as they are.
#ifndef SHELLWAVE_UTF8_PATH_H
#define SHELLWAVE_UTF8_PATH_H

#include <filesystem>
#include <string>

inline std::filesystem::path utf8_path(const std::string &name) {
    return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

inline std::string utf8_name(const std::filesystem::path &path) {
    std::u8string name = path.u8string();
    return std::string(name.begin(), name.end());
}

#endif
