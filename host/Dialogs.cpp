#include "host/Dialogs.h"

#include "host/TextEncoding.h"

namespace kestro::host {

std::string DialogMessageLine(std::string_view caption, std::string_view text) {
    std::string line = "kestro: ";
    if (!caption.empty()) line.append(caption).append(": ");
    // A "\r\n" pair gives one space, as one line break should.
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        line.push_back(text[i] == '\n' || text[i] == '\r' ? ' ' : text[i]);
    }
    return Windows1252ToUtf8(line);
}

}  // namespace kestro::host
