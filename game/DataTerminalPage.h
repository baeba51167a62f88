#pragma once

// The data terminal's page: the item view (the forwarded object with a data
// file name of ours) or the message view (a fixed message, the forwarded
// object's text in the readout). The key chosen last is the forwarding mode
// the address book's send reads.
// (1) Every key is stored as the forwarding mode before anything is shown;
//     only 'I' and 'M' (upper case) build a page.
// (2) The name cycle advances once per item page, through the nine name bases
//     in table order, for the whole run; nothing is written to any file.

#include <array>
#include <cstdint>
#include <string_view>

class EventQueue;
class KVAction;

// The page's text object, its file-name object and the message asset.
inline constexpr int32_t kDataTerminalText = 40437;
inline constexpr int32_t kDataTerminalFileName = 40436;
inline constexpr int32_t kDataTerminalMessage = 94881;

inline constexpr std::array<std::string_view, 9> kDataFileNameBases{
    "HRB2041", "TDL0630", "LMP7K19", "PRN4452", "GLL0915", "KEL3308", "NTS6721", "BOY5184", "MST9027"};
inline constexpr std::string_view kDataFileExtension = ".DAT";

void DataTerminalKey(char key, EventQueue& queue, KVAction* action);

// The position of the name the next item page shows.
uint32_t DataFileNameCycle();
