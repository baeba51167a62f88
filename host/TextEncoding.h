#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kestro::host {

// The game's texts are 8-bit Windows-1252; the host's libraries speak UTF-8 or
// UTF-16. Characters with no Windows-1252 form become '?'.
std::string Windows1252ToUtf8(std::string_view text);
std::string Utf8ToWindows1252(std::string_view text);
std::string Utf16ToWindows1252(std::u16string_view text);

// The Unicode code point of one Windows-1252 byte (undefined bytes map to
// themselves, as Windows does); 0 is returned for nothing.
char32_t Windows1252ToCodePoint(uint8_t byte);
// The Windows-1252 byte of a code point, or '?' when it has none.
uint8_t CodePointToWindows1252(char32_t codePoint);

}  // namespace kestro::host
