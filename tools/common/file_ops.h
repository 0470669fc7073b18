// The few file operations whose calls differ between Linux and Windows
// (file_ops_posix.cpp, file_ops_win32.cpp).  Every file is written and read
// as bytes.
#ifndef SHELLWAVE_FILE_OPS_H
#define SHELLWAVE_FILE_OPS_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Writes bytes to a new file at path, which must not exist (the error
// names final_path, the file the caller means).
bool write_new_file(const std::string &path, const std::string &final_path, const std::vector<uint8_t> &bytes,
                    std::string &error);

// Removes a file if it is there.
void remove_file(const std::string &path);

// Renames from to to within one folder, replacing a file at to in one
// step; false with the reason in why.
bool put_in_place(const std::string &from, const std::string &to, std::string &why);

// Where temporary files go that belong in no output's folder.
std::string temporary_folder();

// The command line's arguments as the tools take file names (utf8_path.h):
// on Windows argv is replaced by the wide command line in UTF-8 (the C
// run-time's argv is in the ANSI code page and turns other characters into
// '?'); on Linux it stays as it is.
void arguments_in_utf8(int &argc, char **&argv);

// std::fopen of a name in UTF-8.
std::FILE *open_file(const std::string &path, const char *mode);

#endif
