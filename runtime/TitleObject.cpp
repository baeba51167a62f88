// The title object: its binding to the title and the title's trigger list.
#include "runtime/TitleObject.h"

#include "content/KVTitle.h"

TitleObject::TitleObject(KVTitle* title)
{
    if (title != nullptr) SetDefinition(title, static_cast<int32_t>(title->GetTriggerListId()));
}
