#pragma once

// Recording stand-ins for the runtime kinds and a queue pump that delivers
// events as the input turn does, for the tests of the runtime objects, their
// table and the dispatcher.

#include <optional>
#include <string>
#include <vector>

#include "objectdb/objects/Persist.h"
#include "app/GameFlow.h"
#include "runtime/CarriedItem.h"
#include "runtime/IconObject.h"
#include "runtime/RuntimeContext.h"
#include "runtime/RuntimeObject.h"
#include "runtime/RuntimeObjectTable.h"
#include "screens/EventDispatcher.h"
#include "screens/EventQueue.h"
#include "screens/ScreenEvent.h"

namespace runtime_fixtures {

// One line of a trace: what was called on which object.
struct Call {
    std::string fWhat;
    int32_t fKind;
    int32_t fId;
    bool operator==(const Call&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Call& call)
{
    return out << "{" << call.fWhat << ", " << call.fKind << ", " << call.fId << "}";
}

using Trace = std::vector<Call>;

// A live object of any kind whose operations are recorded; its area, modes
// and keys are set by the test. Destruction is recorded too.
class FakeObject : public IconObject {
public:
    FakeObject(Trace& trace, int32_t kind, int32_t id) : fTrace(trace), fKind(kind), fId(id) {}
    ~FakeObject() override { Record("destroyed"); }

    int32_t GetKind() const override { return fKind; }
    int32_t GetObjectId() const override { return fId; }
    // A stand-in definition shared by every fake that has one; its own id is
    // not read, the fake answers its id itself.
    CNeoPersist* GetDefinition() const override
    {
        static CNeoPersist* const definition = new CNeoPersist();
        return fHasDefinition ? definition : nullptr;
    }
    std::optional<Rect> HitArea() const override { return fArea; }
    int32_t HitMode() const override { return fMode; }
    uint32_t LayerKey() const override { return fLayerKey; }
    uint32_t FixedKey() const override { return fFixedKey; }
    List<RuntimeObject*>* LayoutMembers() override { return fHasMembers ? &fMembers : nullptr; }
    std::optional<Rect> CompanionBounds() const override { return fCompanionBounds; }

    void OnRegistered() override { Record("registered"); }
    void OnMouseClick(ScreenEvent& event, EventQueue& queue) override
    {
        Record("click");
        for (RuntimeObject* object : fPostOnClick) queue.PostAttach(object);
        TriggeredObject::OnMouseClick(event, queue);
    }
    void OnDoubleClick(ScreenEvent&, EventQueue&) override { Record("double-click"); }
    void OnMouseUp(ScreenEvent& event, EventQueue& queue) override
    {
        Record("mouse-up");
        RuntimeObject::OnMouseUp(event, queue);
    }
    void OnMouseMove(ScreenEvent&, EventQueue&) override { Record("move"); }
    void OnDrag(ScreenEvent&, EventQueue&) override { Record("drag"); }
    void OnRoll(ScreenEvent& event, EventQueue&) override
    {
        Record(static_cast<RollEvent&>(event).GetEnterFlag() != 0 ? "roll-into" : "roll-out");
    }
    void OnDrop(ScreenEvent&, EventQueue&) override { Record("drop"); }
    void OnKeyPress(ScreenEvent&, EventQueue&) override { Record("key"); }
    void OnPointTarget(ScreenEvent& event, EventQueue&) override
    {
        Record("point-target " + std::to_string(event.Value()));
    }
    void OnCommand(ScreenEvent& event, EventQueue&) override { Record("command " + std::to_string(event.Value())); }
    void OnHeldDrop(int32_t value, EventQueue&) override { Record("held-drop " + std::to_string(value)); }
    void FireEvent(int32_t code, ScreenEvent&, EventQueue&) override
    {
        if (fRecordScripts) Record("script " + std::to_string(code));
    }

    void Record(const std::string& what) { fTrace.push_back({what, fKind, fId}); }

    Trace& fTrace;
    int32_t fKind;
    int32_t fId;
    std::optional<Rect> fArea;
    int32_t fMode = 0;
    uint32_t fLayerKey = 0;
    uint32_t fFixedKey = 0;
    bool fHasMembers = false;
    List<RuntimeObject*> fMembers;
    std::optional<Rect> fCompanionBounds;
    std::vector<RuntimeObject*> fPostOnClick;
    bool fRecordScripts = false;
    bool fHasDefinition = false;
};

// A table, a queue and a dispatcher, installed as the running game's, with a
// pump that delivers queued events as the input turn does and records each
// delivery as (event kind, target kind, target id).
class RuntimeWorld {
public:
    RuntimeWorld() : fScope(fContext)
    {
        fContext.fRuntimeObjects = &fTable;
        fContext.fPointerPosition = [this] { return fPointer; };
    }
    ~RuntimeWorld()
    {
        fQueue.DeleteAll();
        for (int32_t kind = 0; kind < kRuntimeKindCount; ++kind) {
            for (RuntimeObject* object : fTable.Snapshot(kind)) {
                fTable.Remove(object);
                object->Destroy();
            }
        }
    }

    FakeObject* Make(int32_t kind, int32_t id, std::optional<Rect> area = std::nullopt)
    {
        auto* const object = new FakeObject(fTrace, kind, id);
        object->fArea = area;
        return object;
    }
    // Posts the object's activation and delivers everything that follows.
    FakeObject* Live(int32_t kind, int32_t id, std::optional<Rect> area = std::nullopt)
    {
        FakeObject* const object = Make(kind, id, area);
        fQueue.PostAttach(object);
        Pump();
        return object;
    }

    void Pump()
    {
        if (fQueue.IsEmpty()) return;
        fQueue.ToFirst();
        while (fQueue.HasCurrent()) {
            ScreenEvent* const event = fQueue.CurrentEvent();
            RuntimeObject* const target = event->GetTarget();
            const int32_t kind = event->GetKind();
            const bool stale = target != nullptr && kind != kActivationEvent && kind != kShowEvent
                               && !fTable.Contains(target);
            if (!event->IsHandled() && !stale) {
                fDeliveries.push_back({std::to_string(kind), target != nullptr ? target->GetKind() : -1,
                                       target != nullptr ? target->GetObjectId() : 0});
                const Position position = fQueue.CurrentPosition();
                fDispatcher.DispatchEvent(*event, fTable, fQueue);
                fQueue.SetCurrentPosition(position);
            }
            delete event;
            fQueue.RemoveCurrentMoveNext();
            const bool more = fQueue.HasCurrent();
            fQueue.ToFirst();
            if (!more) break;
        }
        fQueue.ToLast();
    }

    // The kinds of the events queued now, first to last.
    std::vector<int32_t> QueuedKinds()
    {
        std::vector<int32_t> kinds;
        for (uint32_t index = 0; index < fQueue.Count(); ++index) {
            kinds.push_back(fQueue.EventAt(static_cast<int32_t>(index))->GetKind());
        }
        return kinds;
    }

    Trace fTrace;
    Trace fDeliveries;
    RuntimeObjectTable fTable;
    EventQueue fQueue;
    EventDispatcher fDispatcher;
    RuntimeContext fContext;
    RuntimeContextScope fScope;
    Point fPointer;
};

// The index-th object of kind that the pending disc request activates, or
// null.
inline RuntimeObject* FiledObject(int32_t kind, size_t index = 0)
{
    if (gPendingDiscRequest == nullptr) return nullptr;
    for (ScreenEvent* const event : gPendingDiscRequest->fHeldEvents) {
        RuntimeObject* const target = event->GetTarget();
        if (event->GetKind() != kActivationEvent || target == nullptr || target->GetKind() != kind) continue;
        if (index-- == 0) return target;
    }
    return nullptr;
}

// Deletes the pending disc request, which ends the objects it would have
// brought to life.
inline void DropDiscRequest() { ClearDiscRequest(); }

}  // namespace runtime_fixtures
