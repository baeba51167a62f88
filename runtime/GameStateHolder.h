#pragma once

// The runtime object that the application embeds to hold the open saved
// game's state record as its definition, the object in the player's hand and
// the values of a pending disc change; and what game code adds to that
// record.

#include <array>
#include <cstdint>

#include "content/KVGameState.h"
#include "runtime/RuntimeObject.h"

class KVAssetRef;

class GameStateHolder : public TriggeredObject {
public:
    GameStateHolder() = default;
    ~GameStateHolder() override = default;

    int32_t GetKind() const override { return kGameStateHolderKind; }

    // The state record held, or null while the default saved game is open.
    KVGameState* Definition() const;
    // Lets go of the state record, before the store that holds it closes.
    void Release() { SetDefinition(nullptr, 0); }
    // The mode that decides which activations fire their script event: the
    // state record's, 1 without one.
    int32_t ActivationMode() const;

    RuntimeObject* ObjectInHand() const { return fObjectInHand; }
    void SetObjectInHand(RuntimeObject* object) { fObjectInHand = object; }

    void StoreDiscChange(int32_t flag, int32_t a, int32_t b, int32_t c, int32_t d)
    {
        fDiscChangeFlag = flag;
        fDiscChangeValues = {a, b, c, d};
    }
    int32_t DiscChangeFlag() const { return fDiscChangeFlag; }
    const std::array<int32_t, 4>& DiscChangeValues() const { return fDiscChangeValues; }

private:
    RuntimeObject* fObjectInHand = nullptr;
    int32_t fDiscChangeFlag = 0;
    std::array<int32_t, 4> fDiscChangeValues{};
};

// Adds the asset to the pending e-mail of the holder's state record; nothing
// without the asset, the record or its pending e-mail.
void AddPendingEmail(const KVAssetRef* asset, const GameStateHolder& holder);
// Adds the asset of the id to the e-mail of the holder's state record;
// nothing without the asset, the record or its e-mail.
void AddEmailToGameState(const GameStateHolder& holder, int32_t assetId);
