#pragma once

// The base of the screen panels that play one asset inside a framed area of
// the view band and keep its media running while they are shown.
// (1) A panel holds at most one running media object, with one count of it;
//     showing again releases the old one first, hiding posts its end and
//     releases it, destruction releases any still held.
// (2) The running media's picture is kept untouched (KeptPicture) while
//     subclasses scale and shade it; it goes back to its element before that
//     media is let go.
// (3) An owner value of 0 means the panel has no asset of its own: showing
//     starts nothing and a refresh only prepares the frame.

#include <cstdint>

#include "core/Rect.h"
#include "media/FillElement.h"
#include "media/StageElement.h"
#include "runtime/PanelMedia.h"
#include "runtime/PanelPicture.h"
#include "runtime/RectangleObject.h"
#include "screens/ScreenManager.h"

class ClipObject;

class ScreenPanel : public RectangleObject, public PanelLayerMember {
public:
    explicit ScreenPanel(int32_t ownerValue);
    ~ScreenPanel() override;
    ScreenPanel(const ScreenPanel&) = delete;
    ScreenPanel& operator=(const ScreenPanel&) = delete;

    // Shows the panel and, with an owner value, starts its asset's media.
    RuntimeObject* Show(ScreenEvent& event, EventQueue& queue) override;
    // Hides the panel and ends the running media.
    void Hide(ScreenEvent& event, EventQueue& queue) override;
    // Answers the command as CommandAnswer does.
    void OnCommand(ScreenEvent& event, EventQueue& queue) override;
    // The running media's element, for a restart of the panel's media.
    DisplayElement* MediaElement() const override;

    // A command of value 0 answers 0; while any element of the stage runs,
    // 1; otherwise the answer of Refresh.
    int32_t CommandAnswer(const ScreenEvent& command);
    // Prepares the frame and, with an owner value, follows the media.
    virtual int32_t Refresh();
    // Lays the framed element out against the view stage and puts it into
    // the stage element at the view band's top-left corner.
    virtual void PrepareFrame();
    // Lets the frame show the active element's picture and centres the stage
    // on it; 0, changing nothing, without an active element.
    virtual int32_t FollowMedia();
    // The object id of the asset to play.
    virtual int32_t PanelAsset() const = 0;

    StageElement* MediaMember() { return &fStage; }
    FillElement& FramedElement() { return fFrame; }
    void SetFrameBounds(const Rect& bounds);
    void SetStagePoint(const Point& point);
    // The running media's element when it is a picture; null otherwise.
    FillElement* ActiveElement() const;
    ClipObject* RunningMedia() const { return fMedia.Get(); }
    int32_t OwnerValue() const { return fOwnerValue; }

protected:
    PanelPicture& KeptPicture() { return fPicture; }

private:
    int32_t fOwnerValue;
    FillElement fFrame;
    StageElement fStage{0, 1000};
    PanelMedia fMedia;
    // Restored before fMedia lets go of the element.
    PanelPicture fPicture;
};
