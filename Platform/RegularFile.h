// Opening a file that a program reads whole, by a path in UTF-8: on Windows every name the file
// system holds (outside the ANSI code page too) is reached, not only those of the code page.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace platform {

// Opens the regular file `path` for reading in binary mode. Null when it is missing, not
// accessible, or anything but a regular file: a pipe or a device would block or never end.
// `size` is the file's size whenever `path` names a regular file, even one that does not open,
// and 0 otherwise.
std::FILE* OpenRegularFile(const std::string& path, uint64_t& size);

}  // namespace platform
