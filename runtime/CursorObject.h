#pragma once

// The live presence of one drawn pointer (kind 21): it holds the shared media
// of its cursor's first enabled asset, fills a stage with that picture or with
// the frames of that animation, and shows the stage in the screen manager's
// cursor layer. The object without definition stands for no drawn pointer:
// showing it brings the system pointer back.
// (1) The stage is filled once, by the first command while it is empty; its
//     entries are the media element's own pictures, which the stage never
//     owns, so the stage is emptied and leaves the cursor layer before the
//     media is let go.
// (2) The drawn pointer's stage follows the pointer source of the element
//     groups, which gives the pointer in game coordinates: the stage's hot
//     spot is the cursor's hot point, so the picture's corner lies at the
//     pointer minus the hot point.
// (3) The keep flag is never read here: it tells the held-icon code that
//     start-up made this object to stay for the whole run.

#include <cstdint>

#include "media/StageElement.h"
#include "runtime/RuntimeObject.h"

class ClipObject;
class KVCursor;

class CursorObject : public TriggeredObject {
public:
    // The object without definition, keep flag 0.
    CursorObject();
    // Binds the cursor with no trigger list.
    CursorObject(KVCursor* definition, int32_t keepFlag);
    ~CursorObject() override;
    CursorObject(const CursorObject&) = delete;
    CursorObject& operator=(const CursorObject&) = delete;

    int32_t GetKind() const override { return kCursorObjectKind; }
    // Takes up the shared media of the cursor's first enabled asset that has
    // a kind; the one held before is let go.
    RuntimeObject* Show(ScreenEvent& event, EventQueue& queue) override;
    // Lets the media go, with its deactivation and hide.
    void Hide(ScreenEvent& event, EventQueue& queue) override;
    // Fills the stage when it is empty, then shows (1) or hides (0) the
    // pointer with the event's value.
    void OnCommand(ScreenEvent& event, EventQueue& queue) override;

    StageElement& Stage() { return fStage; }
    int32_t KeepFlag() const { return fValue; }
    void SetKeepFlag(int32_t value) { fValue = value; }
    // The media held, or null.
    ClipObject* Media() const { return fMediaHolder; }

private:
    // Empties the stage and takes it out of the cursor layer.
    void ClearStage();
    // Empties the stage, then gives back the play request and the count held
    // on the media.
    void ReleaseMedia(ScreenEvent& event, EventQueue& queue);
    bool FillStage(ScreenEvent& event, EventQueue& queue);

    StageElement fStage;
    int32_t fValue = 0;
    ClipObject* fMediaHolder = nullptr;
    // Whether this object asked the media to play, so it owes one stop.
    bool fPlayRequested = false;
};

// Finds the live cursor object of a cursor id (0: the one without definition)
// and posts its command event: show (nonzero) makes one for a stored cursor
// when none is live and posts the command with 1, also for no object; hide
// posts the command with 0 to a live one only.
void ShowCursorObject(int32_t show, int32_t cursorId, EventQueue& queue);
