#include "platform/akrip/ImageFileName.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <system_error>
#include <vector>

namespace akrip {
namespace fs = std::filesystem;
namespace {

bool SameIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Anything but a folder: opening it decides whether it can be read.
bool IsFile(const fs::path& p) {
    std::error_code ec;
    return fs::exists(p, ec) && !fs::is_directory(p, ec);
}

// `relative` under `folder`, each part matched exactly or else without regard to case.
std::optional<fs::path> Walk(const fs::path& folder, const fs::path& relative) {
    fs::path at = folder;
    for (const fs::path& part : relative) {
        const std::string name = part.string();
        if (name.empty() || name == ".")
            continue;
        std::error_code ec;
        if (name == ".." || fs::exists(at / part, ec)) {
            at /= part;
            continue;
        }
        std::optional<fs::path> match;
        for (fs::directory_iterator it(at, ec), end; !ec && it != end; it.increment(ec)) {
            if (SameIgnoringCase(it->path().filename().string(), name)) {
                match = it->path();
                break;
            }
        }
        if (!match)
            return std::nullopt;
        at = *match;
    }
    return IsFile(at) ? std::optional(at) : std::nullopt;
}

} // namespace

std::optional<fs::path> FindImageFile(const fs::path& sheetFolder, const std::string& name) {
    std::string written = name;
    std::replace(written.begin(), written.end(), '\\', '/');
    const fs::path path(written);
    if (path.is_absolute() && IsFile(path))
        return path;
    // "C:/Music/x.wav" or "/elsewhere/x.wav": a path of another machine.
    const bool foreign = path.is_absolute() || (written.size() > 1 && written[1] == ':');
    if (!foreign)
        return Walk(sheetFolder, path);
    // Its last parts beside the sheet, longest first: "C:/Rips/Album/01.wav" is tried as
    // "Rips/Album/01.wav", "Album/01.wav", then "01.wav".
    std::vector<fs::path> parts;
    for (const fs::path& part : path.relative_path())
        parts.push_back(part);
    if (written.size() > 1 && written[1] == ':' && !parts.empty())
        parts.front() = fs::path(parts.front().string().substr(2)); // "C:Rips" → "Rips"
    for (std::size_t from = 0; from < parts.size(); ++from) {
        fs::path tail;
        for (std::size_t i = from; i < parts.size(); ++i)
            tail /= parts[i];
        if (auto found = Walk(sheetFolder, tail))
            return found;
    }
    return std::nullopt;
}

bool HasExtension(const std::string& name, const char* extension) {
    const std::size_t n = std::strlen(extension);
    if (name.size() < n)
        return false;
    return std::equal(
        name.end() - static_cast<std::ptrdiff_t>(n), name.end(), extension,
        [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

} // namespace akrip
