#pragma once

// The callout title fixture with the game logic's session in place, as the
// program runs it: a game's load resets what the game layer keeps, and
// shut-down lets go of what its screens hold of the stores.

#include <memory>

#include "game/GameLogicSession.h"
#include "tests/app/CalloutTitleFixture.h"

class GameLogicTitleFixture : public CalloutTitleFixture {
protected:
    void SetUp() override
    {
        CalloutTitleFixture::SetUp();
        if (HasFatalFailure()) return;
        fApplication->SetGameSession(std::make_unique<GameLogicSession>(*fApplication));
    }
};
