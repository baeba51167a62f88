#pragma once

// The root of every live object of the game screen and its base for objects
// bound to a persistent definition.
// (1) Every event operation takes the event being dispatched and the queue it
//     came from, and acts only by posting further events; none answers a
//     status.
// (2) An object is created by whoever posts it; once the dispatcher has
//     registered it, only the dispatcher ends it, through Destroy.
// (3) A triggered object holds one count of its definition and of every
//     trigger and timer action it lists, and gives each back exactly once.

#include <cstdint>

#include "collections/List.h"
#include "core/Color.h"
#include "core/ObjectRef.h"
#include "runtime/ObjectQuery.h"
#include "runtime/RuntimeKinds.h"

class CNeoPersist;
class DisplayElement;
class EventQueue;
class KVAction;
class KVTrigger;
class ScreenEvent;
class SurfacePeer;

class RuntimeObject : public ObjectQuery {
public:
    RuntimeObject() = default;
    ~RuntimeObject() override = default;

    virtual CNeoPersist* GetDefinition() const { return nullptr; }
    virtual int32_t GetObjectId() const { return 0; }
    virtual int32_t GetClassId() const { return 0; }
    virtual bool IsTriggered() const { return false; }
    virtual bool IsEnabled() const { return true; }
    virtual int32_t GetKind() const = 0;
    virtual void Prepare() {}
    // Flag 0 posts an element event that takes the object's element down;
    // flag 1 one that puts it up, made from the colour when none is held.
    virtual void SetShown(bool flag, const Color& colour, EventQueue& queue);
    virtual void OnRegistered() {}
    virtual void Destroy() { delete this; }
    virtual void OnActivate(ScreenEvent& event, EventQueue& queue);
    virtual void OnDeactivate(ScreenEvent& event, EventQueue& queue);
    virtual void OnMouseClick(ScreenEvent&, EventQueue&) {}
    virtual void OnDoubleClick(ScreenEvent&, EventQueue&) {}
    // Lets go of a carried item.
    virtual void OnMouseUp(ScreenEvent& event, EventQueue& queue);
    virtual void OnMouseMove(ScreenEvent&, EventQueue&) {}
    // Unless an item is carried, passes the drag on as a move.
    virtual void OnDrag(ScreenEvent& event, EventQueue& queue);
    // Entering, with nothing carried, asks for the pointer to be updated.
    virtual void OnRoll(ScreenEvent& event, EventQueue& queue);
    // Hands a carried idea back to the idea icon it was dropped from.
    virtual void OnDrop(ScreenEvent& event, EventQueue& queue);
    virtual void OnKeyPress(ScreenEvent&, EventQueue&) {}
    virtual void OnKeyPressAlt(ScreenEvent&, EventQueue&) {}
    virtual RuntimeObject* Show(ScreenEvent& event, EventQueue& queue);
    virtual void Hide(ScreenEvent& event, EventQueue& queue);
    virtual void OnHook14(ScreenEvent&, EventQueue&) {}
    virtual void OnHook15(ScreenEvent&, EventQueue&) {}
    virtual int32_t SetSuspended(ScreenEvent& event, EventQueue& queue);
    // Tells the default pointer object to show itself.
    virtual void OnPointTarget(ScreenEvent& event, EventQueue& queue);
    virtual void OnTimerExpired(ScreenEvent&, EventQueue&) {}
    virtual void OnCommand(ScreenEvent&, EventQueue&) {}
    virtual void OnElementEvent(ScreenEvent& event, EventQueue& queue);
    virtual void OnHook23(ScreenEvent&, EventQueue&) {}
    // The layer that shows the object's element, the element group it belongs
    // to, and the member that holds it; null for an object without one.
    virtual SurfacePeer* GetElementLayer() { return nullptr; }
    virtual DisplayElement* GetElementOwner() { return nullptr; }
    virtual DisplayElement** GetElementHolder() { return nullptr; }

    // The order live objects stack in: true when a's layer key is greater
    // than b's, compared unsigned; objects of equal keys are greater neither
    // way, so a search for the front object keeps the first of equals.
    static bool OrderGreater(const RuntimeObject& a, const RuntimeObject& b) { return a.LayerKey() > b.LayerKey(); }

    CNeoPersist* Definition() const { return GetDefinition(); }
    // The definition of the other object; null without one.
    static CNeoPersist* DefinitionFor(const RuntimeObject* object)
    {
        return object != nullptr ? object->GetDefinition() : nullptr;
    }
    // The flag Show sets and Hide clears: whether the dispatcher holds the
    // object up. Panels, bars and boxes keep it for as long as they live.
    bool IsShown() const { return fShown != 0; }
    bool IsActivated() const { return fActivated != 0; }
    bool IsSuspended() const { return fSuspended != 0; }
    bool WasShownBeforeActivation() const { return fShownBeforeActivation != 0; }
    // The screen-state word that the screen manager keeps: nonzero while the
    // object is on screen. A game rule that asks whether a box, a bar or an
    // icon is on screen reads this word, never IsShown.
    int32_t GetState() const { return fState; }
    void SetState(int32_t state) { fState = state; }
    // Marks the object suspended without the suspend operation's steps.
    void MarkSuspended() { fSuspended = 1; }
    void ClearSuspendedMark() { fSuspended = 0; }

protected:
    int32_t fShown = 0;
    int32_t fActivated = 0;
    int32_t fSuspended = 0;
    int32_t fShownBeforeActivation = 0;
    int32_t fState = 0;

private:
    // Takes the held element out of its layer, deletes it and clears the holder.
    void DropElement();
};

class TriggeredObject : public RuntimeObject {
public:
    static constexpr int32_t kScriptEventCount = 12;

    TriggeredObject() = default;
    ~TriggeredObject() override;

    CNeoPersist* GetDefinition() const override { return fDefinition.Get(); }
    int32_t GetObjectId() const override;
    int32_t GetClassId() const override;
    bool IsTriggered() const override { return true; }
    bool IsEnabled() const override;
    void OnActivate(ScreenEvent& event, EventQueue& queue) override;
    void OnDeactivate(ScreenEvent& event, EventQueue& queue) override;
    void OnMouseClick(ScreenEvent& event, EventQueue& queue) override;
    void OnDoubleClick(ScreenEvent& event, EventQueue& queue) override;
    void OnMouseMove(ScreenEvent& event, EventQueue& queue) override;
    void OnRoll(ScreenEvent& event, EventQueue& queue) override;
    void OnDrop(ScreenEvent& event, EventQueue& queue) override;
    void OnKeyPress(ScreenEvent& event, EventQueue& queue) override;
    void OnKeyPressAlt(ScreenEvent& event, EventQueue& queue) override;
    void OnTimerExpired(ScreenEvent& event, EventQueue& queue) override;

    // Fires the script event: the event's arguments go to every trigger this
    // object lists for the code.
    virtual void FireEvent(int32_t code, ScreenEvent& event, EventQueue& queue);

    // Drops the triggers and timer actions of the definition held before,
    // binds the new one and installs the triggers of the list. The timer ids
    // stay.
    void SetDefinition(CNeoPersist* definition, int32_t triggerListId);

    List<KVTrigger*>& Triggers(int32_t code) { return fTriggers[code]; }
    List<KVAction*>& TimerActions() { return fTimerActions; }
    List<int32_t>& TimerIds() { return fTimerIds; }

protected:
    ObjectRef<CNeoPersist> fDefinition;
    List<KVTrigger*> fTriggers[kScriptEventCount];
    List<KVAction*> fTimerActions;
    List<int32_t> fTimerIds;

private:
    void ReleaseTriggers();
};
