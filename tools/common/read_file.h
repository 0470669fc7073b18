// Reading the start of a file that may be anything: a FIFO is refused
// rather than waited on, a device or a folder is refused by name, and a huge
// file costs only what is asked of it.
#ifndef SHELLWAVE_READ_FILE_H
#define SHELLWAVE_READ_FILE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// At most `most` bytes of the regular file at path (fewer if it is
// shorter); size is the file's whole size.  False with "PATH: reason" in
// error for anything that is not a regular file or cannot be read.
bool read_prefix(const std::string &path, size_t most, std::vector<uint8_t> &bytes, uint64_t &size,
                 std::string &error);

#endif
