#pragma once

// The program's entry as a function, so that tests run the program as a user
// would: the command line in, the exit code out.
int KestroMain(int argc, char** argv);
