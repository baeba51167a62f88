#pragma once

// The interface events that reach live runtime objects through the
// application's event queue, one class per kind code 0 to 23.
// (1) Every point an event carries is in game coordinates: (0, 0) is the
//     top-left corner of the 640 by 480 game area. Window points are reduced
//     by the screen origin before an event is made.
// (2) An event never owns its target. The handled flag marks an event whose
//     target was destroyed while it was queued; such an event is deleted
//     unread.

#include <cstdint>
#include <vector>

#include "core/Rect.h"
#include "core/String.h"

class DisplayElement;
class EventArgs;
class RuntimeObject;

enum ScreenEventKind : int32_t {
    kActivationEvent = 0,
    kDeactivationEvent = 1,
    kMouseDownEvent = 2,
    kDoubleClickEvent = 3,
    kMouseUpEvent = 4,
    kMouseMoveEvent = 5,
    kKeyPressEvent = 6,
    kKeyPressAltEvent = 7,
    kRollEvent = 8,
    kDragEvent = 9,
    kDropEvent = 10,
    kCommandEvent = 11,
    kShowEvent = 12,
    kHideEvent = 13,
    kHook14Event = 14,
    kHook15Event = 15,
    kSuspendEvent = 16,
    kPointTargetEvent = 17,
    kTimerEvent = 18,
    kDiscRequestEvent = 19,
    kGameRequestEvent = 20,
    kHoldEvent = 21,
    kElementEvent = 22,
    kHook23Event = 23,
};

inline constexpr int32_t kScreenEventKindCount = 24;

class ScreenEvent {
public:
    explicit ScreenEvent(RuntimeObject* target = nullptr) : fTarget(target) {}
    ScreenEvent(const ScreenEvent&) = delete;
    ScreenEvent& operator=(const ScreenEvent&) = delete;
    virtual ~ScreenEvent() = default;

    virtual int32_t GetKind() const = 0;
    // The arguments the target hands to its triggers; none by default.
    virtual void MakeEventArgs(EventArgs& out) const;

    RuntimeObject* GetTarget() const { return fTarget; }
    bool IsHandled() const { return fHandled != 0; }
    void SetHandled(int32_t value) { fHandled = value; }
    // The first value after the base, under the two names the handlers use;
    // 0 for kinds without one.
    virtual int32_t Value() const { return 0; }
    int32_t Code() const { return Value(); }

private:
    RuntimeObject* fTarget;
    int32_t fHandled = 0;
};

// An event with no members of its own.
template <int32_t Kind>
class PlainEvent : public ScreenEvent {
public:
    using ScreenEvent::ScreenEvent;
    int32_t GetKind() const override { return Kind; }
};

class ActivationEvent : public PlainEvent<kActivationEvent> {
public:
    using PlainEvent::PlainEvent;
    // The target's class id and object id.
    void MakeEventArgs(EventArgs& out) const override;
};

class DeactivationEvent : public PlainEvent<kDeactivationEvent> {
public:
    using PlainEvent::PlainEvent;
    void MakeEventArgs(EventArgs& out) const override;
};

using ShowEvent = PlainEvent<kShowEvent>;
using HideEvent = PlainEvent<kHideEvent>;
using Hook14Event = PlainEvent<kHook14Event>;

// The end of an owned player's media, sent to the owner; names the player
// that reported, when known.
class Hook15Event : public PlainEvent<kHook15Event> {
public:
    explicit Hook15Event(RuntimeObject* target, RuntimeObject* reporter = nullptr)
        : PlainEvent(target), fReporter(reporter) {}
    RuntimeObject* Reporter() const { return fReporter; }

private:
    RuntimeObject* fReporter;
};

// An event at a point of the game area; the move kinds also carry where the
// pointer was before.
class PointerEvent : public ScreenEvent {
public:
    PointerEvent(RuntimeObject* target, const Point& point, const Point& previous = Point())
        : ScreenEvent(target), fPoint(point), fPrevious(previous) {}

    void GetPoint(Point& out) const { out = fPoint; }
    const Point& GetPoint() const { return fPoint; }
    const Point& PreviousPoint() const { return fPrevious; }
    // The point's coordinates as values 0 and 1.
    void MakeEventArgs(EventArgs& out) const override;

protected:
    void SetPoint(const Point& point) { fPoint = point; }

private:
    Point fPoint;
    Point fPrevious;
};

template <int32_t Kind>
class PointerKindEvent : public PointerEvent {
public:
    using PointerEvent::PointerEvent;
    int32_t GetKind() const override { return Kind; }
};

using MouseDownEvent = PointerKindEvent<kMouseDownEvent>;
using DoubleClickEvent = PointerKindEvent<kDoubleClickEvent>;
using MouseMoveEvent = PointerKindEvent<kMouseMoveEvent>;

class MouseUpEvent : public PointerKindEvent<kMouseUpEvent> {
public:
    using PointerKindEvent::PointerKindEvent;
    void MakeEventArgs(EventArgs& out) const override;
};

class DragEvent : public PointerKindEvent<kDragEvent> {
public:
    DragEvent(const Point& point, const Point& previous) : PointerKindEvent(nullptr, point, previous) {}
    void MakeEventArgs(EventArgs& out) const override;
};

// The pointer leaving (enter flag 0) or entering its target.
class RollEvent : public PointerKindEvent<kRollEvent> {
public:
    RollEvent(RuntimeObject* target, const Point& previous, const Point& point, int32_t enter)
        : PointerKindEvent(target, point, previous), fEnter(enter) {}
    int32_t GetEnterFlag() const { return fEnter; }
    void SetEntering(int32_t value) { fEnter = value; }
    void SetPointerPosition(const Point& point) { SetPoint(point); }
    // The pointer's coordinates as values 0 and 1, then whether an item is
    // carried and the class id and object id of the object it came from
    // (zeros without one).
    void MakeEventArgs(EventArgs& out) const override;

private:
    int32_t fEnter;
};

class KeyPressEvent : public ScreenEvent {
public:
    KeyPressEvent(int32_t character, int32_t key) : fCharacter(character), fKey(key) {}
    int32_t GetKind() const override { return kKeyPressEvent; }
    int32_t Value() const override { return fCharacter; }
    int32_t Character() const { return fCharacter; }
    int32_t Key() const { return fKey; }
    // The character as value 0 (the key code's low byte when there is no
    // character), then three zeros.
    void MakeEventArgs(EventArgs& out) const override;

private:
    int32_t fCharacter;
    int32_t fKey;
};

class KeyPressAltEvent : public ScreenEvent {
public:
    KeyPressAltEvent(int32_t value, RuntimeObject* object) : fValue(value), fObject(object) {}
    int32_t GetKind() const override { return kKeyPressAltEvent; }
    int32_t Value() const override { return fValue; }
    RuntimeObject* Object() const { return fObject; }
    // The value, or the object's id when the value is 0.
    void MakeEventArgs(EventArgs& out) const override;

private:
    int32_t fValue;
    RuntimeObject* fObject;
};

class DropEvent : public ScreenEvent {
public:
    DropEvent(RuntimeObject* source, RuntimeObject* target, const Point& point)
        : ScreenEvent(target), fSource(source), fPoint(point) {}
    int32_t GetKind() const override { return kDropEvent; }
    // The object the carried item was picked up from.
    RuntimeObject* CarriedSource() const { return fSource; }
    const Point& GetPoint() const { return fPoint; }
    // The point's coordinates, then the source's class id and object id.
    void MakeEventArgs(EventArgs& out) const override;

private:
    RuntimeObject* fSource;
    Point fPoint;
};

// An event that carries one word.
template <int32_t Kind>
class ValueEvent : public ScreenEvent {
public:
    ValueEvent(int32_t value, RuntimeObject* target) : ScreenEvent(target), fValue(value) {}
    int32_t GetKind() const override { return Kind; }
    int32_t Value() const override { return fValue; }

private:
    int32_t fValue;
};

using CommandEvent = ValueEvent<kCommandEvent>;
using SuspendEvent = ValueEvent<kSuspendEvent>;

// Value 1 when the pointer comes over the target or is refreshed, 0 when it
// leaves.
class PointTargetEvent : public ValueEvent<kPointTargetEvent> {
public:
    PointTargetEvent(int32_t value, const Point& point, RuntimeObject* target)
        : ValueEvent(value, target), fPoint(point) {}
    const Point& GetPoint() const { return fPoint; }

private:
    Point fPoint;
};

// A script timer expired; every live object is asked whether it is its own.
class TimerEvent : public ScreenEvent {
public:
    explicit TimerEvent(int32_t timerId) : fTimerId(timerId) {}
    int32_t GetKind() const override { return kTimerEvent; }
    int32_t Value() const override { return fTimerId; }
    int32_t TimerId() const { return fTimerId; }
    void MakeEventArgs(EventArgs& out) const override;

private:
    int32_t fTimerId;
};

// A disc change waiting in the application's request slot; never queued.
class DiscRequest : public ScreenEvent {
public:
    DiscRequest(int32_t discNumber, RuntimeObject* reloadSource);
    ~DiscRequest() override;
    int32_t GetKind() const override { return kDiscRequestEvent; }
    int32_t Value() const override { return fDiscNumber; }

    int32_t fDiscNumber;
    // Events held back until the disc is in; the request owns them.
    std::vector<ScreenEvent*> fHeldEvents;
    // Objects made for the held events and not yet live: the request's until
    // the events are queued, which brings them to life; a request that goes
    // with its events ends them.
    std::vector<RuntimeObject*> fMadeObjects;
    RuntimeObject* fReloadSource;
    int32_t fStates[4] = {0, 0, 0, 0};
};

// A game-flow request waiting in the application's request slot; never queued.
class GameRequest : public ScreenEvent {
public:
    enum Code : int32_t { kOpenSavedGame = 0, kMainMenu = 1, kQuit = 2 };

    GameRequest(int32_t code, const SafeString& path) : fCode(code), fPath(path) {}
    int32_t GetKind() const override { return kGameRequestEvent; }
    int32_t Value() const override { return fCode; }
    const SafeString& Path() const { return fPath; }

private:
    int32_t fCode;
    SafeString fPath;
};

// The game-flow request waiting to be carried out, or null.
extern GameRequest* gPendingFlowRequest;
// The disc change waiting to be carried out, or null; it goes before a
// game-flow request.
extern DiscRequest* gPendingDiscRequest;

// Files a disc request; the events are the request's from now on, and so
// are the objects made for them until the events are queued. An earlier
// waiting request is replaced.
void SetDiscRequest(int32_t disc, RuntimeObject* reloadSource, const std::vector<ScreenEvent*>& events,
                    int32_t value1, int32_t value2, int32_t value3, int32_t value4,
                    const std::vector<RuntimeObject*>& madeObjects = {});
void ClearDiscRequest();

// Puts a new object in the player's hand (null empties it).
class HoldEvent : public ScreenEvent {
public:
    explicit HoldEvent(RuntimeObject* object) : fObject(object) {}
    int32_t GetKind() const override { return kHoldEvent; }
    RuntimeObject* HeldObject() const { return fObject; }

private:
    RuntimeObject* fObject;
};

// Puts the target's element up or takes it down (hide flag set).
class ElementEvent : public ScreenEvent {
public:
    ElementEvent(int32_t hide, RuntimeObject* target, DisplayElement* element)
        : ScreenEvent(target), fHide(hide), fElement(element) {}
    int32_t GetKind() const override { return kElementEvent; }
    int32_t Value() const override { return fHide; }
    bool HideFlag() const { return fHide != 0; }
    DisplayElement* Element() const { return fElement; }

private:
    int32_t fHide;
    DisplayElement* fElement;
};

class Hook23Event : public ScreenEvent {
public:
    Hook23Event(int32_t first, RuntimeObject* target, int32_t second)
        : ScreenEvent(target), fFirst(first), fSecond(second) {}
    int32_t GetKind() const override { return kHook23Event; }
    int32_t Value() const override { return fFirst; }
    int32_t Second() const { return fSecond; }

private:
    int32_t fFirst;
    int32_t fSecond;
};
