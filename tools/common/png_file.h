// PNG files for the tools and the test helpers: 8 bits a channel, rows top
// first, through libpng's simplified interface.
#ifndef SHELLWAVE_PNG_FILE_H
#define SHELLWAVE_PNG_FILE_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Writes RGB (channels 3) or RGBA (channels 4) pixels.  False with
// "cannot write PATH: reason" in error.
bool write_png_file(const std::string &path, int width, int height, int channels, const uint8_t *pixels,
                    std::string &error);

// The same into an open stream, which is closed (also on failure); name is
// the output's name in the error.
bool write_png_stream(FILE *file, const std::string &name, int width, int height, int channels,
                      const uint8_t *pixels, std::string &error);

// Reads any PNG as 8-bit RGBA.  False with "PATH: ..." in error.
bool read_png_file(const std::string &path, int &width, int &height, std::vector<uint8_t> &rgba,
                   std::string &error);

// Checks a PNG's declared size before it is decoded: false, with the reason
// in error, to refuse it.
typedef bool (*PngSizeCheck)(long long width, long long height, const std::string &name, std::string &error);

// Reads a PNG held in memory as 8-bit RGBA; name is used in messages.  False
// with "NAME: ..." in error.  When size_allowed is given, a declared size it
// refuses is refused from the header, with its error.
bool read_png_memory(const uint8_t *data, size_t size, const std::string &name, int &width, int &height,
                     std::vector<uint8_t> &rgba, std::string &error, PngSizeCheck size_allowed = nullptr);

#endif
