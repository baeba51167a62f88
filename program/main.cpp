// The program's entry point.
#include "program/Entry.h"

int main(int argc, char** argv) { return KestroMain(argc, argv); }
