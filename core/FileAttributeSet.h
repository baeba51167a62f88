#pragma once

#include <cstdint>

// The attributes of a file as a small set of flags, numbered as the set's bits.
// Linux files have no hidden attribute: the file system never reports one.
class FileAttributeSet {
public:
    static constexpr uint32_t kFolder = 1;
    static constexpr uint32_t kWritable = 2;
    static constexpr uint32_t kHidden = 4;

    // A default set holds no flags.
    FileAttributeSet() = default;

    bool Has(uint32_t flag) const { return flag < 32 && (fFlags & (1u << flag)) != 0; }
    void Set(uint32_t flag, bool on) {
        if (flag >= 32) return;
        fFlags = on ? (fFlags | (1u << flag)) : (fFlags & ~(1u << flag));
    }

    bool IsFolder() const { return Has(kFolder); }
    bool IsWritable() const { return Has(kWritable); }
    bool IsHidden() const { return Has(kHidden); }

private:
    uint32_t fFlags = 0;
};
