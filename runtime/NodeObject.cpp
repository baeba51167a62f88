// The node object: its locations' links back to the node, and the plain
// pointer over its area.
#include "runtime/NodeObject.h"

#include "content/KVNode.h"
#include "runtime/CursorObject.h"
#include "runtime/Triggers.h"

// Keeps the back links of a node's locations in step with the time its node object is live.
// Activation runs the base class first and then sets the links; the hide runs the base class first
// and then clears them. Both go through LinkLocations, which does nothing when Node() finds no
// definition of the node type.
NodeObject::NodeObject(KVNode* node)
{
    if (node != nullptr) SetDefinition(node, static_cast<int32_t>(node->GetTriggerListId()));
}

KVNode* NodeObject::Node() const { return dynamic_cast<KVNode*>(GetDefinition()); }

void NodeObject::OnActivate(ScreenEvent& event, EventQueue& queue)
{
    TriggeredObject::OnActivate(event, queue);
    LinkLocations(true);
}

void NodeObject::Hide(ScreenEvent& event, EventQueue& queue)
{
    RuntimeObject::Hide(event, queue);
    LinkLocations(false);
}

void NodeObject::OnPointTarget(ScreenEvent&, EventQueue& queue) { ShowCursorObject(1, 0, queue); }

void NodeObject::LinkLocations(bool link)
{
    KVNode* const node = Node();
    if (node == nullptr) return;
    WalkStoredList(node->Locations(), [node, link](KVLocaton& location) {
        location.SetNode(link ? node : nullptr);
        return true;
    });
}
