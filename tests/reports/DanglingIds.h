#pragma once

// Test support: every id that a stored object of either store keeps in a
// field or an id list must name a stored object of the class it stands for.
// FindDanglingIds answers one line per id that does not ("KVNav 331
// fHotSpotId 338 -> 57"), nothing when the stores hold together.
// CountsByClass counts the stored objects of every engine class.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class GameDatabase;

std::vector<std::string> FindDanglingIds(GameDatabase& database);
std::map<int32_t, int32_t> CountsByClass(GameDatabase& database);
