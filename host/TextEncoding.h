#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestro::host {

// The game's texts are 8-bit Windows-1252; the host's libraries speak UTF-8 or
// UTF-16. Characters with no Windows-1252 form become '?'.
std::string Windows1252ToUtf8(std::string_view text);
std::string Utf8ToWindows1252(std::string_view text);
std::string Utf16ToWindows1252(std::u16string_view text);

// The Unicode code point of one Windows-1252 byte (the five bytes the code
// page leaves undefined map to the code points of the same value, so every
// byte survives a round trip); 0 is returned for nothing.
char32_t Windows1252ToCodePoint(uint8_t byte);
// The Windows-1252 byte of a code point, or '?' when it has none.
uint8_t CodePointToWindows1252(char32_t codePoint);

// The exact Windows-1252 form of UTF-8 text, or nothing when there is none:
// broken or overlong UTF-8, or a character outside Windows-1252. For host file
// names, where a '?' in place of a character would name another file.
std::optional<std::string> Utf8ToWindows1252Exactly(std::string_view text);

// A Windows-1252 letter in upper case, as file names are compared: ASCII,
// the accented Latin-1 letters and the letter pairs of 0x8A-0x9F. Other bytes,
// and letters with no upper case here (0xDF, 0xB5), are returned unchanged.
uint8_t Windows1252UpperCase(uint8_t byte);
// Its partner: the lower-case letter of each upper-case letter that
// Windows1252UpperCase produces; other bytes are returned unchanged.
uint8_t Windows1252LowerCase(uint8_t byte);

}  // namespace kestro::host
