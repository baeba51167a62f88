#pragma once

// The node object: the live presence (kind 1) of the node the player is in,
// the top of the node, location, view point and view tree.
// (1) From its activation to its hide every location of the node links back
//     to the node, so that lower levels find their node; a newer node object
//     of the same node takes the links over, and the hide clears them.
// (2) Over the node's area the plain system pointer is shown.

#include "runtime/RuntimeObject.h"

class KVNode;

class NodeObject : public TriggeredObject {
public:
    NodeObject() = default;
    // Binds the node with its trigger list; null binds nothing.
    explicit NodeObject(KVNode* node);

    int32_t GetKind() const override { return kNodeKind; }
    // Fires Object Activation, then links every location of the node.
    void OnActivate(ScreenEvent& event, EventQueue& queue) override;
    // Takes the element back, then unlinks every location.
    void Hide(ScreenEvent& event, EventQueue& queue) override;
    // Shows the cursor object that stands for no drawn pointer.
    void OnPointTarget(ScreenEvent& event, EventQueue& queue) override;

    KVNode* Node() const;

private:
    // Links (true) or unlinks every location of the node.
    void LinkLocations(bool link);
};
