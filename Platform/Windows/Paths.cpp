/*
 * Returns a fixed Program Files (x86) path; the system isn't asked.
 */
#include "Platform/Paths.h"

namespace platform {

std::string ProgramFilesDirectory() { return "c:\\Program Files (x86)"; }

}  // namespace platform
