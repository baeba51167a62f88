#pragma once

// The body of String::Format; read at the end of core/String.h, where String is
// complete.

#include <array>

template <typename... Args>
int String::Format(const char* format, const Args&... args) {
    const std::array<FormatArg, sizeof...(Args)> list{FormatArg(args)...};
    return FormatList(format, FormatArgList(list.data(), list.size()));
}
