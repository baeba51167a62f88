#pragma once

// The view object: the live presence (kind 4) of the view the player stands
// in. It owns the media object that plays the view's asset, brings along the
// view's character views, navigation links and explorable areas, and shows,
// hides and suspends its asset through the screen manager.
// (1) The media object is held (one count) from Show to Hide; null while the
//     view is hidden.
// (2) The resume time survives a hide and a show of the same object; no
//     resume time is kNoResumeTime.
// (3) The view records hold no transition type: whoever makes the view sets
//     it (0, no transition, by default).

#include <cstdint>
#include <optional>

#include "core/Milliseconds.h"
#include "core/ObjectRef.h"
#include "core/Rect.h"
#include "runtime/RuntimeObject.h"

class ClipObject;
class KVAssetRef;
class KVView;

class Kind4Object : public TriggeredObject {
public:
    static constexpr uint32_t kNoResumeTime = 0xFFFFFFFF;

    // owner is the object word the asset players and the command clear.
    Kind4Object(KVView* definition, RuntimeObject* owner, const Rect& area, const ::Point& point);
    ~Kind4Object() override;

    int32_t GetKind() const override { return kViewKind; }
    // Gives the media object its turn unless command events are held for views.
    void Prepare() override;
    // Makes and activates the view's parts and asks for its own show-state 1.
    void OnActivate(ScreenEvent& event, EventQueue& queue) override;
    // Ends the view's parts and takes the view off the screen.
    void OnDeactivate(ScreenEvent& event, EventQueue& queue) override;
    // Starts the media object of the view's first enabled asset.
    RuntimeObject* Show(ScreenEvent& event, EventQueue& queue) override;
    // Lets the media object go.
    void Hide(ScreenEvent& event, EventQueue& queue) override;
    // Suspends (nonzero) or resumes (0) the view's asset. A resume settles a
    // live conversation box: closed when nothing is left to say in it, shown
    // again otherwise.
    int32_t SetSuspended(ScreenEvent& event, EventQueue& queue) override;
    // Shows (nonzero) or hides (0) the view's asset; nothing while suspended.
    // A show first hears every positioned sound again from this view.
    void OnCommand(ScreenEvent& event, EventQueue& queue) override;
    void OnElementEvent(ScreenEvent& event, EventQueue& queue) override;
    SurfacePeer* GetElementLayer() override;
    DisplayElement* GetElementOwner() override;
    DisplayElement* MediaElement() const override;
    // The bounds of the element that shows the view's asset; none while the
    // view has no element.
    std::optional<Rect> HitArea() const override;

    KVView* View() const;
    ClipObject* MediaObject() const { return fMediaHolder; }
    // The asset the last SwitchAsset chose; null before.
    KVAssetRef* SwitchedAsset() const { return fAssetRef.Get(); }
    // Whether the view plays the asset it was entered with, not one that
    // SwitchAsset chose.
    bool PlaysItsFirstAsset() const;

    void SetResumeTime(Milliseconds time) { fResumeTime = time; }
    Milliseconds ResumeTime() const { return fResumeTime; }
    bool HasResumeTime() const { return fResumeTime.Value() != kNoResumeTime; }
    void SetArea(const Rect& area) { fArea = area; }
    void SetPoint(const ::Point& point) { fPoint = point; }
    Rect Area() const { return fArea; }
    ::Point Point() const { return fPoint; }
    void SetSelectedCharView(int32_t id) { fSelectedCharView = id; }
    int32_t SelectedCharView() const { return fSelectedCharView; }
    void SetSecondObject(RuntimeObject* object) { fSecondObject = object; }
    RuntimeObject* SecondObject() const { return fSecondObject; }
    // 1 and 2 push the new view in from either side, 3 opens it from the zoom
    // centre, 4 and every other type show it at once.
    void SetTransitionType(int32_t type) { fTransitionType = type; }
    int32_t TransitionType() const { return fTransitionType; }

    // Switches the view to another of its assets: the playing one is
    // disabled and the one of the id enabled, by two action runners; unless
    // the new asset is hidden, it will resume where the playing one stands.
    // Nothing without a media object, its asset or a running element.
    void SwitchAsset(int32_t assetRefId, EventQueue& queue);

private:
    // After a resume: a live box whose view plays its first asset, that has
    // no new topic and whose character holds nothing back is closed; another
    // box that is hidden is shown again.
    void SettleConversationBox(EventQueue& queue);

    RuntimeObject* fSecondObject = nullptr;
    ObjectRef<KVAssetRef> fAssetRef;
    ClipObject* fMediaHolder = nullptr;
    Rect fArea;
    ::Point fPoint;
    int32_t fSelectedCharView = 0;
    Milliseconds fResumeTime{kNoResumeTime};
    int32_t fTransitionType = 0;
};
