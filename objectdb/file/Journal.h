#pragma once

// The rollback journal's layout, and the one reader of it: a journal holds the
// original bytes of the pages that a transaction changed below the committed
// length, and that length. The pager writes it (Pager.h); a rollback, an
// open that finds one left behind and the tools that judge a file beside one
// read it here. Its bytes come from outside: every length is checked.
// (1) A record is used only when its check value holds; the records end at the
//     first one whose check fails (a record torn by a crash was never synced,
//     so its page was never written in place).
// (2) A record's page is put back only below the original length, and only
//     the part of it that lies below that length; the file is then cut (or
//     grown with zeros) to the original length.
//
// (3) A journal that names its file is used only on that file. Its header
//     holds the identity of the file's first page as the journal began (the
//     CRC-32 of its bytes below the original length, zeros past the file's
//     end); before the pager changes those bytes in place it adds a mark
//     record holding the identity they are given. The file beside the journal
//     must have one of these identities; one that has none is another file (a
//     working copy copied afresh since a commit of the old one was cut short),
//     the journal is foreign, and it is never put into this one. (A journal
//     of an empty file has nothing to know its file by.)
//
// The layout, all numbers big-endian:
//   header  "KJOURNL2", page size (4), original length (8), salt (4), the
//           file's identity (4), CRC-32 of the 28 bytes before it (4)
//   records page number (4), the page's original bytes (a whole page, zeros past
//           the original length), CRC-32 of the salt, page number and bytes (4)
//   marks   kIdentityMark (4), the identity (4) and zeros to the page's end,
//           CRC-32 as for a record; a rollback passes over them, as over any
//           page past the original length
// The salt, new for every journal, keeps a record of another journal from
// passing as one of this one. Journals written before the identity came begin
// "KJOURNAL" and hold zero in its place: nothing shows which file they were
// written for, so they are foreign to every file (3) and never rolled back.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/FileSystem.h"

class Journal {
public:
    static constexpr uint32_t kPageSize = 4096;
    static constexpr size_t kHeaderSize = 32;
    static constexpr size_t kRecordSize = 4 + kPageSize + 4;
    // The page number of a mark record: no page of a database lies there.
    static constexpr uint32_t kIdentityMark = UINT32_MAX;

    struct Header {
        uint64_t fOriginal = 0;
        uint32_t fSalt = 0;
        // Whether the header carries the identity of its file (3); one that does
    // not is judged foreign.
        bool fNamesFile = false;
        uint32_t fFileIdentity = 0;
    };

    enum class HeaderState {
        kValid,       // a journal to roll back from
        kTorn,        // too short, or a check fails: never synced, nothing to roll back
        kForeign,     // valid, but written for another file (3): not to be rolled back
        // The read failed, or the header names a length past what a database
        // can have (32-bit positions): what it holds is not known.
        kUnusable,
    };
    static constexpr uint64_t kMaxOriginal = UINT32_MAX;

    // The header's bytes (kHeaderSize of them).
    static void WriteHeader(uint8_t* bytes, const Header& header);
    // Fills in the page number and the check value of a record whose page
    // bytes lie at record + 4.
    static void SealRecord(uint8_t* record, uint64_t page, uint32_t salt);
    // Fills in a mark record (kRecordSize bytes) of the identity.
    static void SealMark(uint8_t* record, uint32_t identity, uint32_t salt);

    // The identity of a file whose first bytes (IdentityBytes of them) are these.
    static uint32_t FileIdentity(const uint8_t* firstBytes, size_t count);
    // How many of a file's first bytes its identity covers, for a journal
    // whose original length is length.
    static size_t IdentityBytes(uint64_t length) {
        return static_cast<size_t>(length < kPageSize ? length : uint64_t{kPageSize});
    }

    // kValid, kTorn or kUnusable: ReadHeader never judges the file.
    static HeaderState ReadHeader(kestro::host::File& journal, Header& header);
    // Whether a valid journal belongs to file (3): kValid or kForeign, or
    // kUnusable when a read fails (error then tells why). A journal that names
    // no file belongs to none.
    static HeaderState Judge(kestro::host::File& file, kestro::host::File& journal, const Header& header,
                             kestro::host::FileError* error = nullptr);
    // Puts the journal's pages back into file as (1) and (2) say, and syncs
    // it. Reading the records goes through the journal handle given, never a path.
    static kestro::host::FileError Replay(kestro::host::File& file, kestro::host::File& journal,
                                          const Header& header);

    // What rolling back from journal would make of bytes, done in memory: bytes
    // becomes the restored file when the journal is kValid (and stays as it
    // is otherwise, kForeign among them). A journal whose records do not fit
    // the bytes it would restore (a length past the file's and the journal's
    // together) is kUnusable.
    static HeaderState RollBackInMemory(std::vector<uint8_t>& bytes, const std::vector<uint8_t>& journal);

    // The error a failed operation on file stands for (IoError when it names none).
    static kestro::host::FileError ErrorOf(const kestro::host::File& file);
};
