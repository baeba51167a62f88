#pragma once

// Sets an environment variable for the length of a scope, or unsets it
// (value nullptr), and puts back what it held before.

#include <stdlib.h>

#include <cstdlib>
#include <optional>
#include <string>

class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value) : fName(name) {
        const char* old = std::getenv(name);
        if (old != nullptr) fOld = old;
        if (value != nullptr) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedEnvironment() {
        if (fOld) {
            ::setenv(fName, fOld->c_str(), 1);
        } else {
            ::unsetenv(fName);
        }
    }

private:
    const char* fName;
    std::optional<std::string> fOld;
};
