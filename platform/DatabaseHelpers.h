#pragma once

// Small pieces of the game database's machinery used by the script's
// callouts: deleting an e-mail from the saved game state.

#include <cstdint>

class GameDatabase;
class KVGameState;

// Removes the e-mail whose KVAssetRef has assetId from the game state's
// received and read records, each losing the first entry of that id. Nothing
// changes when no asset has the id, or the state lacks either record: an
// e-mail is never left read but not received. The database null is the
// current game database.
void DeleteEmail(int32_t assetId, KVGameState* state, GameDatabase* database = nullptr);
// DeleteEmail with the id at assetId (null: nothing); the id is not changed.
void DeleteEmailByRef(const int32_t* assetId, KVGameState* state, GameDatabase* database = nullptr);
