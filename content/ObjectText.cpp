/*
 * Builds two pieces of text: the path of names leading to a world object, and the edges of a
 * rectangle. The path is collected from the inside outwards, because the links point that way, and
 * written in reverse.
 */
#include "content/ObjectText.h"

#include <string>
#include <vector>

#include "content/KVCharView.h"
#include "content/KVNode.h"
#include "content/KVView.h"
#include "content/KVViewPoint.h"

void AppendPlace(SafeString& text, CNeoPersist* container)
{
    // Each step goes one level outwards, so that a link set to an object of
    // the wrong level can neither loop nor climb back in.
    std::vector<SafeString> levels;
    CNeoPersist* at = container;
    // A cast that fails leaves at unchanged, so the walk can start at whichever level container
    // has. Once a link is null, each later cast gives null too and the walk ends.
    if (auto* charView = dynamic_cast<KVCharView*>(at)) {
        SafeString name;
        levels.push_back(charView->GetText(name));
        at = charView->GetView();
    }
    if (auto* view = dynamic_cast<KVView*>(at)) {
        levels.push_back(view->GetName());
        at = view->GetViewPoint();
    }
    if (auto* viewPoint = dynamic_cast<KVViewPoint*>(at)) {
        levels.push_back(viewPoint->GetName());
        at = viewPoint->GetLocation();
    }
    if (auto* location = dynamic_cast<KVLocaton*>(at)) {
        levels.push_back(location->GetName());
        at = location->GetNode();
    }
    if (auto* node = dynamic_cast<KVNode*>(at)) levels.push_back(node->GetName());
    // A view "North" in view point "Desk" of location "Hall" in node "House" gives
    // "House,Hall,Desk,North,".
    for (auto level = levels.rbegin(); level != levels.rend(); ++level) {
        text.Append(*level);
        text.AppendText(",");
    }
}

void AppendEdges(SafeString& text, const Rect& rect)
{
    text.AppendText("L: ");
    text.AppendText(std::to_string(rect.left).c_str());
    text.AppendText(" T: ");
    text.AppendText(std::to_string(rect.top).c_str());
    text.AppendText(" R: ");
    text.AppendText(std::to_string(rect.right).c_str());
    text.AppendText(" B: ");
    text.AppendText(std::to_string(rect.bottom).c_str());
}
