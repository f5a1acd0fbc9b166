#pragma once

#include <string>

namespace korslenta::emulator {

// Whole-file reads and writes for a saved PLU table. The write goes to a temporary file in the
// same folder that is flushed to disk and then renamed over the target, so a crash or a full disk
// leaves the previous table whole. Both throw std::runtime_error naming the file.
std::string readWholeFile(const std::string& path);
void writeFileAtomically(const std::string& path, const std::string& contents);

}  // namespace korslenta::emulator
