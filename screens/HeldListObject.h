#pragma once

// The held list object: the live object (kind 32) that puts the main
// scrolling text list on the screen, in the screen manager's held layer,
// over the area of one interface item; a click on the shown list can take
// one layout down and show another.
// (1) The list leaves the held layer no later than the object's deactivation,
//     and its lines are deleted then.

#include <cstdint>

#include "runtime/RuntimeObject.h"

class TextListBox;

class HeldListObject : public RuntimeObject {
public:
    // The layouts a click in click mode 1 takes down and then shows.
    static constexpr int32_t kClickClosesLayoutId = 32821;
    static constexpr int32_t kClickShowsLayoutId = 40509;

    HeldListObject() = default;
    HeldListObject(int32_t targetId, int32_t clickMode) : fTargetId(targetId), fClickMode(clickMode) {}

    int32_t GetKind() const override { return kHeldListKind; }
    // Asks to be shown right after its activation.
    void OnActivate(ScreenEvent& event, EventQueue& queue) override;
    void OnDeactivate(ScreenEvent& event, EventQueue& queue) override;
    void OnMouseClick(ScreenEvent& event, EventQueue& queue) override;
    // Shows or hides the list by the event's value.
    void OnCommand(ScreenEvent& event, EventQueue& queue) override;

    int32_t TargetId() const { return fTargetId; }
    void SetTargetId(int32_t value) { fTargetId = value; }
    int32_t ClickMode() const { return fClickMode; }
    void SetClickMode(int32_t value) { fClickMode = value; }
    // Puts the main list into the held layer over the target item (1) or takes
    // it out (0).
    void ShowList(int32_t show);

private:
    int32_t fTargetId = 0;
    int32_t fClickMode = 0;
};

// The list that the last click in click mode 1 chose; null before one.
TextListBox* SelectedHeldEntry();
