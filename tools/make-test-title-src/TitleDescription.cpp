/*
 * Reads the text form of a title into a list of objects, each with its named fields as text. The
 * text is cut into lines, and each line, once its comment and outer blanks are gone, either opens
 * an object or adds a field to the one opened last, so order matters. Only the form is checked
 * here, along with labels and field names given twice; whether a class or field exists is not
 * asked. The first fault ends the reading with its file and line. The helpers for numbers, lists
 * and labels at the end serve whoever interprets the field texts.
 */
#include "tools/make-test-title-src/TitleDescription.h"

#include <cctype>
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "host/PathProblems.h"

namespace {

// The carriage return counts as a blank, so that lines ending in "\r\n" lose it when trimmed.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// The line up to a comment that follows a blank, outside quotes.
std::string_view WithoutComment(std::string_view line) {
    // In fName = "a # b" # note, only the second # starts the comment, as the first is inside
    // quotes. In a#b nothing is cut, because no blank comes before the mark.
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted && c == '\\') {
            // Steps over the escaped character, so that \" doesn't end the quotes.
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && (c == '#' || c == ';') && (i == 0 || IsBlank(line[i - 1]))) {
            return line.substr(0, i);
        }
    }
    return line;
}

// Class names are checked with this too. A leading digit is allowed.
bool IsFieldName(std::string_view text) {
    if (text.empty()) return false;
    for (const char c : text) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    }
    return true;
}

// A field's name may end in an element's index, "fSlots[2]", for the rows of
// a member array.
bool IsDescribedFieldName(std::string_view text) {
    const size_t open = text.find('[');
    if (open == std::string_view::npos) return IsFieldName(text);
    // At least one digit must stand between the brackets: "fSlots[2]" has its bracket at 6 and 9
    // characters, just enough, while "fSlots[]" has 8 and is refused.
    if (text.size() < open + 3 || text.back() != ']') return false;
    for (const char c : text.substr(open + 1, text.size() - open - 2)) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    return IsFieldName(text.substr(0, open));
}

// The text between the quotes of a quoted value; false when the quotes don't
// close at the value's end.
bool Unquote(std::string_view value, std::string& text) {
    text.clear();
    // Starts behind the opening quote, which the caller has already seen.
    for (size_t i = 1; i < value.size(); ++i) {
        const char c = value[i];
        // This must come before the plain escape, which would turn \x41 into "x41" instead of "A".
        // An \x without two hexadecimal digits does fall through to it and gives an x.
        if (c == '\\' && i + 3 < value.size() && value[i + 1] == 'x' && std::isxdigit(static_cast<unsigned char>(value[i + 2])) &&
            std::isxdigit(static_cast<unsigned char>(value[i + 3]))) {
            text += static_cast<char>(std::stoi(std::string(value.substr(i + 2, 2)), nullptr, 16));
            i += 3;
        } else if (c == '\\' && i + 1 < value.size()) {
            text += value[++i];
        } else if (c == '"') {
            // Text after the closing quote makes the value invalid.
            return i + 1 == value.size();
        } else {
            text += c;
        }
    }
    return false;
}

// Carries the state between lines: the last object in the description is the one that fields go
// to, and fLabels holds the labels used so far. It keeps references, so the file name, description
// and error must outlive it.
class Reader {
public:
    Reader(const std::string& fileName, TitleDescription& description, std::string& error)
        : fFileName(fileName), fDescription(description), fError(error) {}

    bool Line(int number, std::string_view raw) {
        const std::string_view line = Trimmed(WithoutComment(raw));
        if (line.empty()) return true;
        if (line.front() == '[') return Section(number, line);
        return Field(number, line);
    }

private:
    bool Fail(int line, const std::string& what) {
        fError = DescriptionError(fFileName, line, what);
        return false;
    }

    bool Section(int number, std::string_view line) {
        // The line starts with '[', so one that ends with ']' has at least two characters and the
        // subtraction below can't wrap.
        if (line.back() != ']') return Fail(number, "a section ends with ']'");
        const std::string_view inside = Trimmed(line.substr(1, line.size() - 2));
        const size_t gap = inside.find_first_of(" \t");
        if (gap == std::string_view::npos) return Fail(number, "a section names a class and a label: [KVClass label]");
        const std::string_view className = inside.substr(0, gap);
        // A second gap would stay inside the label, and IsDescribedLabel then refuses it for the
        // blank.
        const std::string_view label = Trimmed(inside.substr(gap));
        // Appended rather than added to a literal, which gcc 12 wrongly warns of (-Wrestrict).
        if (!IsFieldName(className)) return Fail(number, std::string("'").append(className) + "' is no class name");
        if (!IsDescribedLabel(label)) return Fail(number, std::string("'").append(label) + "' is no label");
        if (!fLabels.insert(std::string(label)).second) {
            return Fail(number, "the label " + std::string(label) + " is given twice");
        }
        DescribedObject object;
        object.fLine = number;
        object.fClassName = className;
        object.fLabel = label;
        fDescription.fObjects.push_back(std::move(object));
        return true;
    }

    bool Field(int number, std::string_view line) {
        // The first '=' divides the line, so a value may itself contain more of them.
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos) return Fail(number, "a line reads 'fField = value'");
        // Without this check, back() below would be called on an empty list.
        if (fDescription.fObjects.empty()) return Fail(number, "a field before any [KVClass label] section");
        DescribedField field;
        field.fLine = number;
        field.fName = Trimmed(line.substr(0, equals));
        if (!IsDescribedFieldName(field.fName)) return Fail(number, "'" + field.fName + "' is no field name");
        const std::string_view value = Trimmed(line.substr(equals + 1));
        if (!value.empty() && value.front() == '"') {
            if (!Unquote(value, field.fValue)) return Fail(number, "a quoted value ends with its closing quote");
            field.fQuoted = true;
        } else {
            field.fValue = value;
        }
        DescribedObject& object = fDescription.fObjects.back();
        // Names are compared as written, so fSlots[1] and fSlots[2] are two fields.
        for (const DescribedField& earlier : object.fFields) {
            if (earlier.fName == field.fName) {
                return Fail(number, field.fName + " is given twice for " + object.fLabel + " (first on line " +
                                        std::to_string(earlier.fLine) + ")");
            }
        }
        object.fFields.push_back(std::move(field));
        return true;
    }

    const std::string& fFileName;
    TitleDescription& fDescription;
    std::string& fError;
    std::set<std::string> fLabels;
};

}  // namespace

std::string DescriptionError(const std::string& fileName, int line, const std::string& what) {
    return fileName + ":" + std::to_string(line) + ": " + what;
}

bool ParseTitleDescription(std::string_view text, const std::string& fileName, TitleDescription& description,
                           std::string& error) {
    // On a fault the description keeps the objects read before it, so it is of use only after
    // true.
    description = TitleDescription{};
    description.fFileName = fileName;
    Reader reader(fileName, description, error);
    int number = 0;
    while (!text.empty()) {
        // Blank and comment lines count too, so the numbers match those an editor shows, from 1.
        ++number;
        const size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        if (!reader.Line(number, line)) return false;
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return true;
}

bool ReadTitleDescription(const std::filesystem::path& path, TitleDescription& description, std::string& error) {
    std::vector<uint8_t> bytes;
    if (const auto problem = kestro::host::ReadInputFile(path, bytes)) {
        // A file that can't be read has no line to name, so this gives the full path. Faults
        // inside the text are reported with the file name alone.
        error = path.string() + ": " + *problem;
        return false;
    }
    const std::string text(bytes.begin(), bytes.end());
    return ParseTitleDescription(text, path.filename().string(), description, error);
}

// Takes an optional minus, then decimal digits or 0x and hexadecimal ones: "-0x10" gives -16.
// Blanks and a plus sign are refused. On false, value is unchanged.
bool ParseDescribedNumber(std::string_view text, int64_t& value) {
    const bool negative = !text.empty() && text.front() == '-';
    if (negative) text.remove_prefix(1);
    int base = 10;
    // A bare "0x" is too short for the prefix, stays decimal and fails at the x.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty()) return false;
    uint64_t magnitude = 0;
    for (const char c : text) {
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        if (digit < 0) return false;
        // Asks before multiplying whether the next digit still fits, since unsigned arithmetic
        // would wrap unnoticed.
        if (magnitude > (std::numeric_limits<uint64_t>::max() - static_cast<uint64_t>(digit)) / base) return false;
        magnitude = magnitude * base + static_cast<uint64_t>(digit);
    }
    constexpr uint64_t kLargest = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    // The negative side reaches one further: -9223372036854775808 is accepted, 9223372036854775808
    // is not.
    if (magnitude > kLargest + (negative ? 1 : 0)) return false;
    // Negated while still unsigned, because the smallest number has no positive counterpart in
    // int64_t.
    value = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
    return true;
}

// "a, b" gives "a" and "b", and blank text gives no items. A trailing comma leaves an empty last
// item for the caller to judge.
std::vector<std::string> SplitDescribedList(std::string_view text) {
    std::vector<std::string> items;
    if (Trimmed(text).empty()) return items;
    while (true) {
        const size_t comma = text.find(',');
        items.emplace_back(Trimmed(text.substr(0, comma)));
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    return items;
}

// The first character can't be a digit or a minus, which keeps labels apart from numbers. Commas,
// colons and angle brackets are left out, as lists and blobs use them as marks.
bool IsDescribedLabel(std::string_view text) {
    if (text.empty()) return false;
    if (!std::isalpha(static_cast<unsigned char>(text.front())) && text.front() != '_') return false;
    for (const char c : text) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.') return false;
    }
    return true;
}
