#pragma once

// What is wrong with a path a user gave a program, in words for the user:
// "no such file", "is a folder, not a file", "is a FIFO, not a file", "is
// empty", "permission denied". The programs print them after the path, so the
// words never repeat it. Each check answers nothing when the path is fit.
// (1) Nothing is opened before its kind is known: a FIFO would wait for a
//     writer, a device might act on being opened.
// (2) What may be done is what the running program may do: a file is read
//     by opening it, the rest is asked with the effective user's rights.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kestro::host {

// A file whose bytes are to be read: a regular file, not empty, that opens.
std::optional<std::string> InputFileProblem(const std::filesystem::path& path);

// Reads a whole input file, which InputFileProblem must find fit; else bytes
// is left empty and the problem answered.
std::optional<std::string> ReadInputFile(const std::filesystem::path& path, std::vector<uint8_t>& bytes);

// A file that is to be written: a regular file that may be written, or a name
// not yet taken in a folder that is there and may be written.
std::optional<std::string> OutputFileProblem(const std::filesystem::path& path);

// A folder whose files are to be used: one that is there and may be listed
// and entered.
std::optional<std::string> FolderProblem(const std::filesystem::path& path);

// A folder that is to be written and is made when missing: one that
// FolderProblem finds fit and may be written, or a name not yet taken below
// the nearest folder that is there, which may be written.
std::optional<std::string> OutputFolderProblem(const std::filesystem::path& path);

// Makes a folder that is to be written, with the folders missing above it, as
// `mkdir -p` does: nothing when it is there and fit, else what is wrong. The
// path is judged as OutputFolderProblem judges it before anything is made.
std::optional<std::string> MakeOutputFolder(const std::filesystem::path& path);

}  // namespace kestro::host
