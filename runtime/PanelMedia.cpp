// The running media a panel holds.
#include "runtime/PanelMedia.h"

#include "media/AssetPlaying.h"
#include "media/ElementGroup.h"
#include "media/FillElement.h"
#include "runtime/ClipObject.h"
#include "screens/EventQueue.h"

// Holds one counted media object and pairs each play request with a stop. Start takes the new
// object before it gives up the old one, and End stops, posts and releases in that order. The
// destructor has no event or queue to work with, so it only gives back the count; a panel that
// wants its media stopped must call End first.
PanelMedia::~PanelMedia()
{
    if (fMedia != nullptr) fMedia->Release();
}

void PanelMedia::Start(int32_t assetId, ScreenEvent& event, EventQueue& queue)
{
    // The look-up's answer already carries the count held here.
    ClipObject* const media = PlayAssetReference(assetId, queue, nullptr);
    if (media != nullptr) media->Play(event, queue);
    // When the same object is started again, the count held here goes from one to two and back to
    // one, so it never drops to zero in between.
    if (fMedia != nullptr) {
        fMedia->Stop(event, queue);
        fMedia->Release();
    }
    fMedia = media;
}

void PanelMedia::End(ScreenEvent& event, EventQueue& queue)
{
    if (fMedia == nullptr) return;
    fMedia->Stop(event, queue);
    // Posted before the release, while the count held here still keeps the pointer good.
    queue.PostDetachAndHide(fMedia);
    fMedia->Release();
    fMedia = nullptr;
}

DisplayElement* PanelMedia::Element() const { return fMedia != nullptr ? fMedia->Element() : nullptr; }

FillElement* PanelMedia::PictureElement() const
{
    if (fMedia == nullptr || fMedia->BuildStatus() != kBuiltPicture) return nullptr;
    return dynamic_cast<FillElement*>(fMedia->Element());
}

bool AnyElementPlaying(const ElementGroup& group)
{
    for (int32_t index = 0; index < group.Count(); ++index) {
        DisplayElement* const element = group.EntryAt(index)->fElement;
        if (element != nullptr && element->IsPlaying()) return true;
    }
    return false;
}
