/*
 * Ties an object store to a Path: the constructor only names the file, while SaveToPath names it,
 * creates and opens it where needed, and commits.
 */
#include "objectdb/store/DatabaseFile.h"

#include <cstring>
#include <string>

#include "objectdb/base/FailureFrame.h"
#include "objectdb/file/ContainerStream.h"

void SetFixedText255(CNeoObjectStore& store, const Path& path) {
    // Zero-filled and one longer than the copy, so a name cut at 255 characters still ends in a
    // null.
    char name[DatabaseFile::kMaxFileName + 1] = {};
    const char* text = path.fPath.Text();
    if (text != nullptr) std::strncpy(name, text, DatabaseFile::kMaxFileName);
    store.SetFileName(name);
}

DatabaseFile::DatabaseFile(const Path& path) { SetFixedText255(*this, path); }

bool DatabaseFile::SaveToPath(const Path& path) {
    SetFixedText255(*this, path);
    int16_t code = 0;
    // Naming an open store differently sets fAltStream; under the same name it stays null and only
    // the commit runs.
    if (!IsOpen() || fAltStream != nullptr) {
        code = CreateReplacing();
        if (code == 0) code = Open(kGenericRead | kGenericWrite, true);
    }
    if (code == 0) Commit(false);
    return code == 0;
}

Path DatabaseFile::GetPath() {
    const std::string name = fStream != nullptr ? fStream->GetFilePath() : std::string();
    return name.empty() ? Path() : Path(String(name.c_str()));
}
