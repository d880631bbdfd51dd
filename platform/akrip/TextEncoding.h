#pragma once
// Text from cue sheets and discs arrives as UTF-8 or as a Windows/Latin-1 code page; the
// library hands out UTF-8 only.

#include <cstddef>
#include <string>
#include <string_view>

namespace akrip {

bool IsUtf8(std::string_view bytes);
// Windows-1252, of which Latin-1's printable characters are a part, converted to UTF-8.
std::string Cp1252ToUtf8(std::string_view bytes);
// `bytes` itself when it is UTF-8, else its conversion from Windows-1252.
std::string ValidUtf8(std::string_view bytes);
// Copies `text` into `out` (room for `size` bytes, NUL included), never cutting a character.
void CopyUtf8(char* out, std::size_t size, std::string_view text);

} // namespace akrip
