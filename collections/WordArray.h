#pragma once

#include "collections/Array.h"
#include "collections/Collection.h"

// The generic growable array of words: values, or addresses held without ownership
// (queued items among them), so a word is pointer-wide.
class WordArray : public Array<StoredWord> {
public:
    // Room for 100 words, no elements, automatic growth.
    WordArray() : Array<StoredWord>(100, 0, kAutoGrow) {}
    // Starts from room for one word and grows by the growth rule while it is filled.
    WordArray(const WordArray& other) : WordArray(static_cast<const FixedArray<StoredWord>&>(other)) {}
    explicit WordArray(const FixedArray<StoredWord>& other) : Array<StoredWord>(1, 0, kAutoGrow)
    {
        if (&other != this) {
            RemoveAll();
            // Reading another array's elements through its positions changes nothing.
            AppendAll(const_cast<FixedArray<StoredWord>&>(other));
        }
    }
    WordArray& operator=(const WordArray&) = delete;
    ~WordArray() override = default;
};
