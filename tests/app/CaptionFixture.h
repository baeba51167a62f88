#pragma once

// The application's caption texts on the headless host's manual clock: the
// test title and its string libraries installed, the managers made, and idle
// turns that run only the steps the captions take part in.

#include <gtest/gtest.h>

#include <string>

#include "runtime/CaptionText.h"
#include "runtime/RegisteredVariables.h"
#include "runtime/SubliminalMessages.h"
#include "screens/CaptionTextObject.h"
#include "tests/app/AppFixture.h"
#include "tests/runtime/RuntimeFixtures.h"

// An asset player whose media element is given by the test.
class CaptionPlayerFake : public runtime_fixtures::FakeObject {
public:
    CaptionPlayerFake(runtime_fixtures::Trace& trace, DisplayElement* element)
        : FakeObject(trace, kAssetPlayerKind, 1), fElement(element) {}
    DisplayElement* MediaElement() const override { return fElement; }

private:
    DisplayElement* fElement;
};

class CaptionFixture : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        Install();
        Start();
        fApplication.reset();
        fApplication = std::make_unique<QuietApplication>(*fHost);
        fApplication->SetPreferencesFactory([this] { return std::make_unique<RecordingPreferences>(fPreferences); });
        ASSERT_TRUE(fApplication->CreateManagers());
    }
    void TearDown() override {
        delete gPendingFlowRequest;
        gPendingFlowRequest = nullptr;
        delete gPendingDiscRequest;
        gPendingDiscRequest = nullptr;
        DestroyLiveObjects();
        TheRegisteredVariables().Release();
        AppFixture::TearDown();
    }

    TypingCaptions& Captions() { return static_cast<TypingCaptions&>(*fApplication->GetCaptionText()); }
    SubliminalMessages& Subliminal() {
        return static_cast<SubliminalMessages&>(*fApplication->GetSecondCaptionText());
    }
    EventQueue& Queue() { return *fApplication->RunQueue(); }

    // Moves the clock, then runs one idle turn.
    void Step(uint64_t milliseconds) {
        fHost->Advance(milliseconds);
        fApplication->OnIdle();
    }
    // Puts an object live, as its creator's activation would.
    template <typename T>
    T* Live(T* object) {
        Queue().PostAttach(object);
        fApplication->ProcessEventQueue();
        return object;
    }
    runtime_fixtures::FakeObject* LiveFake(int32_t kind, int32_t id = 1) {
        return Live(new runtime_fixtures::FakeObject(fTrace, kind, id));
    }
    void Remove(RuntimeObject* object) {
        Queue().PostDetach(object);
        fApplication->ProcessEventQueue();
    }

    // The live caption text object, or null.
    CaptionTextObject* CaptionObject() {
        return static_cast<CaptionTextObject*>(fApplication->RuntimeObjects()->FirstOfKind(kCaptionTextObjectKind));
    }
    // Whether the caption object's text is in the screen's text layer.
    bool InTextLayer(CaptionTextObject& object) {
        return fApplication->ScreenManager()->LayerOf(ScreenManager::Layer::kText).Contains(&object.Text());
    }
    // The text on screen: a live caption object shown in the text layer; ""
    // when none is.
    std::string ShownText() {
        CaptionTextObject* const object = CaptionObject();
        if (object == nullptr || object->GetState() != 1 || !InTextLayer(*object)) return "";
        return object->Text().GetText().Text();
    }

    runtime_fixtures::Trace fTrace;
};
