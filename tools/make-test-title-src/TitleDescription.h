#pragma once

// The test title's description: an INI image of the records that
// make-test-title writes, read by a small reader of our own.
//
//   # a comment; so is a line that starts with ';'
//   [KVTitle main]            a registered class name and a label of ours
//   fRevision = 9             a field of the class's record by its name
//   fText1 = "  kept  "       texts run to the end of the line, trimmed;
//                             quotes keep the spaces ( \" and \\ inside,
//                             and \xHH for the byte of two hex digits)
//   fNodes = harbour, office  id lists: labels, comma-separated
//   fSlots[0] = arrow         a row of a member array, by its index
//
// (1) The reader knows nothing of classes: it answers sections and lines with
//     their line numbers, so that whoever gives them meaning can name the
//     line that is wrong.
// (2) Every error reads "FILE:LINE: what", FILE being the file's name without
//     its folder.
// (3) A comment may also end a line after a blank (" #", " ;") outside quotes.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

struct DescribedField {
    int fLine = 0;
    std::string fName;
    std::string fValue;    // trimmed; the text between the quotes when quoted
    bool fQuoted = false;
};

struct DescribedObject {
    int fLine = 0;
    std::string fClassName;
    std::string fLabel;
    std::vector<DescribedField> fFields;  // in file order
};

struct TitleDescription {
    std::string fFileName;                // for messages
    std::vector<DescribedObject> fObjects;  // in file order
};

// Reads the description's text. Answers false, with error set, at the first
// line it cannot read: a malformed section or line, a label given twice, a
// field given twice in one section, a field before any section.
bool ParseTitleDescription(std::string_view text, const std::string& fileName, TitleDescription& description,
                           std::string& error);

// The same over a file; a file that cannot be read gives "PATH: WHY".
bool ReadTitleDescription(const std::filesystem::path& path, TitleDescription& description, std::string& error);

// "FILE:LINE: what".
std::string DescriptionError(const std::string& fileName, int line, const std::string& what);

// A number as the description writes it: decimal with an optional '-', or
// hexadecimal after "0x". False for anything else, or for a number beyond 64 bits.
bool ParseDescribedNumber(std::string_view text, int64_t& value);

// The comma-separated items of a value, each trimmed; empty for an empty value.
std::vector<std::string> SplitDescribedList(std::string_view text);

// Whether text can be a label: a letter or '_' first, then letters, digits,
// '-', '_' and '.'. A label never reads as a number, so a number field can
// take either.
bool IsDescribedLabel(std::string_view text);
