// The program's entry point.
#include <cstdio>
#include <exception>

#include "program/Entry.h"

int main(int argc, char** argv) {
    // Every failure the program knows of is caught where it can be told;
    // anything else still ends with one line and a failure, not an abort.
    try {
        return KestroMain(argc, argv);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "kestro: stopped on an unexpected failure: %s\n", failure.what());
    } catch (...) {
        std::fprintf(stderr, "kestro: stopped on an unexpected failure\n");
    }
    return 1;
}
