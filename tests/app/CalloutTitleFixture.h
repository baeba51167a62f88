#pragma once

// The application on the test title in a new game, with callout actions
// reaching the callout table as in the program: for tests that run the
// title's action lists of callouts by name.

#include <gtest/gtest.h>

#include <memory>

#include "content/GameDatabase.h"
#include "game/CalloutTable.h"
#include "runtime/GameControl.h"
#include "runtime/RegisteredVariables.h"
#include "app/GameFlow.h"
#include "tests/app/AppFixture.h"

class CalloutTitleFixture : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        fCallouts = std::make_unique<CalloutDispatchScope>();
        Install(TitleEdits());
        Start();
        ASSERT_TRUE(StartUntil("PlayIntro"));
        fHost->Script().SetQuitWhenEmpty(false);
        BeforeTheGameStarts();
        StartDefaultGame(*fApplication->RunQueue());
        // The game opens, and its opening files the place with a disc
        // request that a later turn carries out.
        fApplication->OnIdle();
        for (int turn = 0; turn < 4 && gPendingDiscRequest != nullptr; ++turn) fApplication->OnIdle();
        ASSERT_TRUE(fApplication->Database()->IsStateOpen());
    }
    void TearDown() override
    {
        TheRegisteredVariables().Release();
        if (fApplication != nullptr && fApplication->RuntimeObjects() != nullptr) {
            DestroyLiveObjects();
            Finish();
        }
        AppFixture::TearDown();
        fCallouts.reset();
    }

    // What a test sets up after start-up, before the game starts.
    virtual void BeforeTheGameStarts() {}
    // The edits a test makes to the title's description.
    virtual Edits TitleEdits() const { return {}; }

    std::unique_ptr<CalloutDispatchScope> fCallouts;
};
