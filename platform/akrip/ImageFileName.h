#pragma once
// Where a file that a cue sheet names lies: relative to the sheet's folder, with Windows
// separators accepted and letter case ignored when the name as written does not exist (sheets
// made on Windows), and a foreign absolute path tried by its last part beside the sheet.

#include <filesystem>
#include <optional>
#include <string>

namespace akrip {

std::optional<std::filesystem::path> FindImageFile(const std::filesystem::path& sheetFolder,
                                                   const std::string& name);

// Whether `name` ends in `extension` (given in lower case), whatever the letter case of the name:
// which driver opens an image is decided by its extension alone.
bool HasExtension(const std::string& name, const char* extension);

} // namespace akrip
