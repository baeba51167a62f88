#pragma once

// Changing the player's place in the world: the Set View action's execution,
// which replaces the live node, location, view point and view objects that
// change, and GoToView, which native code calls to move the player as a
// script's Set View would.
// (1) A level changes when its definition differs from the current object's
//     or a level above it changes; only changing levels are ended and made
//     anew, so a Set View to the current view ends and makes nothing.
// (2) The objects that go are ended lowest first (view up to node); the new
//     ones are made top first (node down to view), each bound to its new
//     definition. An id that names nothing makes no object.
// (3) A view still waiting in the queue to be activated or shown is dropped,
//     so that only the newest Set View's view comes up.
// (4) Every Set View ends with a pointer update at the current pointer.

#include <cstdint>

class ActionRunner;
class EventQueue;
class ScreenEvent;

// Performs the Set View action the runner holds.
void RunSetViewAction(ActionRunner& runner, ScreenEvent& event, EventQueue& queue);

// Drops the pending hotspot changes and posts a runner of a transient Set
// View action to the view, its view point, location and node (0 for an owner
// that is not found); the change happens when the queue reaches the runner.
void GoToView(int32_t viewId, EventQueue& queue);

// Posts a runner of a transient Set View action to the view, its view point,
// location and node (0 for an owner that is not found), leaving the pending
// hotspot changes as they are.
void PostSetViewRunner(int32_t viewId, EventQueue& queue);
