// The screen manager's presentation of played media: an asset player's
// element with its closed caption and full-screen movies drawn straight into
// the window, and the caption band that the closed-caption preference adds
// under the view.
// (1) The caption text element stands in the clear layer only while a
//     captioned sound plays; taking the sound off empties the layer.
// (2) The caption band is painted in the view stage always, and in the
//     window too while the view is drawn directly, so a direct movie never
//     leaves old pixels under it.

#include <algorithm>
#include <limits>

#include "content/KVAssetRef.h"
#include "core/LayoutConstants.h"
#include "graphics/DcSurface.h"
#include "media/FillElement.h"
#include "media/TextElement.h"
#include "platform/Window.h"
#include "runtime/AssetPlayerObject.h"
#include "runtime/ClipObject.h"
#include "runtime/IconObject.h"
#include "runtime/IdeaIconObject.h"
#include "runtime/RuntimeObject.h"
#include "runtime/RuntimeObjectTable.h"
#include "screens/EventQueue.h"
#include "screens/ScreenManager.h"

namespace {

// Assets whose caption shows while the effects are silent even with the
// closed-caption preference off.
constexpr int32_t kSilentCaptionAssetIds[] = {52289, 67043, 58626, 75407};
constexpr int32_t kCaptionFontSize = 14;
constexpr uint8_t kCaptionColour = 0;
constexpr uint8_t kCaptionBandColour = 18;
// The band's rows in the view stage while captions are on.
constexpr int32_t kCaptionBandTop = 240;
constexpr int32_t kCaptionBandBottom = 260;
// The y of the mode-1 evidence strip's origin with captions on and off.
constexpr int32_t kEvidenceStripCaptionY = 422;
constexpr int32_t kEvidenceStripPlainY = 418;
constexpr int32_t kEvidenceModeOneStripIndex = 5;
// The item kinds laid out again when the captions change, in this order.
constexpr int32_t kRelaidKinds[] = {kActionIconKind, kInventoryItemKind, kEmotionIconKind, kInventoryItemKind};

// The band in view stage coordinates.
Rect CaptionBandInStage()
{
    return Rect(0, kCaptionBandTop, kCaptionViewArea.Width(), kCaptionBandBottom);
}

// The live conversation box when it can be laid out, and its state word.
ConversationBoxParts* LiveConversationBox(RuntimeObjectTable* objects, int32_t& state)
{
    RuntimeObject* box = objects != nullptr ? objects->FirstOfKind7() : nullptr;
    if (box == nullptr) return nullptr;
    state = box->GetState();
    return dynamic_cast<ConversationBoxParts*>(box);
}

}  // namespace

TextElement& CaptionTextElement()
{
    static TextElement element;
    return element;
}

void ScreenManager::PrepareCaptionText()
{
    TextElement& caption = CaptionTextElement();
    Font font;
    font.SetKind(Font::kCourierNewKind, kCaptionFontSize, false, false, 0);
    caption.SetFont(font);
    caption.SetColor(Color::FromStandard(kCaptionColour));
    caption.SetWrapWidth(static_cast<uint32_t>(std::numeric_limits<int32_t>::max()));
}

bool ScreenManager::CaptionsWanted(int32_t assetId) const
{
    if (fHooks.fCaptionsOn && fHooks.fCaptionsOn()) return true;
    if (!fHooks.fEffectsSilent || !fHooks.fEffectsSilent()) return false;
    return std::find(std::begin(kSilentCaptionAssetIds), std::end(kSilentCaptionAssetIds), assetId)
           != std::end(kSilentCaptionAssetIds);
}

void ScreenManager::ShowCaption(const String& text)
{
    TextElement& caption = CaptionTextElement();
    caption.SetText(text);
    caption.SetWrapWidth(static_cast<uint32_t>(std::numeric_limits<int32_t>::max()));
    const Rect frame = caption.Frame();
    const int32_t width = static_cast<int32_t>(frame.Width());
    const int32_t height = static_cast<int32_t>(frame.Height());
    const Point corner(kCaptionArea.left + (static_cast<int32_t>(kCaptionArea.Width()) - width) / 2,
                       kCaptionArea.top + (static_cast<int32_t>(kCaptionArea.Height()) - height) / 2);
    fClearLayer.RemoveElement(&caption);
    fClearLayer.Add(&caption, corner);
    SyncLayer(&fClearLayer, kClearLayerKey);
}

void ScreenManager::ClearCaptionBand()
{
    const Rect inStage = CaptionBandInStage();
    if (fViewMode == kDirect && fTarget != nullptr && !fTearingDown) {
        Rect onWindow = inStage;
        onWindow.Offset(kViewCorner);
        WindowDcSurface window(*fTarget, 1);
        window.FillRect(Color::FromStandard(kCaptionBandColour), onWindow, RegionHolder());
    }
    FillElement& stage = ViewStage();
    if (stage.SurfaceOf() != nullptr) Element::FillRect(stage, Color::FromStandard(kCaptionBandColour), inStage);
}

void ScreenManager::ApplyCaptionSetting(bool captionsOn, EventQueue& queue)
{
    const Rect area = captionsOn ? kCaptionViewArea : kLayoutInset;
    ViewStage().SetBounds(Rect(0, 0, area.Width(), area.Height()));
    ClearCaptionBand();
    if (fViewMode == kDirect && fDirectMovie != nullptr) {
        const Rect frame = fDirectMovie->GetBounds();
        Rect placed(kViewCorner.x, kViewCorner.y, kViewCorner.x + static_cast<int32_t>(frame.Width()),
                    kViewCorner.y + static_cast<int32_t>(frame.Height()));
        fDirectMovie->SetBounds(placed);
    }
    PlaceStrips();
    StripLayout& evidence = fStrips[kEvidenceModeOneStripIndex];
    evidence.fOrigin.y = captionsOn ? kEvidenceStripCaptionY : kEvidenceStripPlainY;
    evidence.fNext.y = evidence.fOrigin.y;

    if (RuntimeObjectTable* objects = Objects()) {
        for (const int32_t kind : kRelaidKinds) RelayoutKind(*objects, kind, queue);
        const char mode = fHooks.fInventoryMode ? fHooks.fInventoryMode() : 'H';
        if (mode == 'V') {
            for (RuntimeObject* held : objects->Snapshot(kInventoryItemKind)) {
                held->SetShown(true, kLayoutColorGrey, queue);
            }
        }
    }
    if (!captionsOn) ClearLayer();
}


void ScreenManager::HideBackdrop(DisplayElement& backdrop)
{
    // A positioned player's backdrop is the only one that stands in a layer.
    if (fTimedLayer.RemoveElement(&backdrop) != 0) SyncLayer(&fTimedLayer, kTimedLayerKey);
}

void ScreenManager::ShowAssetPlayer(AssetPlayerObject& player, int32_t show)
{
    player.SetState(show);
    ClipObject* const media = player.Media();
    DisplayElement* const element = media != nullptr ? media->Element() : nullptr;
    KVAssetRef* const asset = media != nullptr ? media->Asset() : nullptr;
    if (element == nullptr || asset == nullptr) return;
    const bool visible = !element->GetBounds().IsEmpty();
    const bool plain = IsPlainMovieMedia(media);
    DisplayElement* const container = media->Backdrop();
    // A positioned player has no container: its own element stands in the
    // timed layer.
    DisplayElement* const placed = container != nullptr ? container : element;
    RuntimeObjectTable* const objects = Objects();

    if (show == 0) {
        if (!visible) {
            if (CaptionsWanted(player.AssetId())) ClearLayer();
            return;
        }
        fDirectMovie = nullptr;
        if (container != nullptr && fViewMode != kDirect) SetBackdrop(false);
        SyncLayer(&fCarriedLayer, kCarriedLayerKey);
        if (player.HasPosition()) {
            fTimedLayer.RemoveElement(placed);
            SyncLayer(&fTimedLayer, kTimedLayerKey);
        }
        if (plain) {
            IncludeRect();
            fCompositor.InvalidateRect(element->GetBounds());
            ShowInventory(true);
            SetIdeaIconsShown(1);
            int32_t boxState = 0;
            ConversationBoxParts* box = LiveConversationBox(objects, boxState);
            if (box != nullptr && boxState == 0) ShowConversationBox(*box, 1);
        }
        return;
    }

    player.SetStartPending(0);
    SetPlayerInputBlock(player, 1);
    element->SetActive(true);
    if ((player.HasResumeTime() || player.HasSecondMark()) && element->HasSelection()) {
        ScaledTime start(1000, 0);
        ScaledTime end(1000, 0);
        if (element->GetSelection(start, end)) {
            if (player.HasResumeTime()) start = ScaledTime(player.ResumeTime(), start.Scale());
            if (player.HasSecondMark()) end = ScaledTime(player.SecondMark(), end.Scale());
            element->SetSelection(start, end);
        }
    }
    if (player.HasResumeTime()) {
        element->SetTime(ScaledTime(player.ResumeTime(), 1000));
    } else {
        element->GoToStart();
    }

    const bool hidden = asset->GetFlag6();
    const bool pending = fHooks.fWorkPending && fHooks.fWorkPending();
    if (!visible) {
        if (CaptionsWanted(player.AssetId()) && !media->CaptionText().IsEmpty()) ShowCaption(media->CaptionText());
    } else {
        if (container != nullptr && fBackdropMode != 0) SetBackdrop(true);
        if (plain) {
            ShowInventory(false);
            SetIdeaIconsShown(0);
            int32_t boxState = 0;
            ConversationBoxParts* box = LiveConversationBox(objects, boxState);
            if (box != nullptr && boxState != 0) ShowConversationBox(*box, 0);
            DrawAreaAtOnce(kLayoutScreen, true);
            ExcludeRect(element->GetBounds());
        }
        fCompositor.RemoveLayer(&fCarriedLayer);
        if (player.HasPosition()) {
            fTimedLayer.RemoveElement(placed);
            fTimedLayer.Add(placed, player.ScenePosition());
            SyncLayer(&fTimedLayer, kTimedLayerKey);
        }
        if (!hidden && !pending) player.SetStartPending(1);
        if (container == &ViewStage()) {
            fDirectMovie = element;
            SetViewMode(kDirect);
        }
        if (container != nullptr && fViewMode != kDirect) SetBackdrop(true);
    }

    if (hidden) {
        element->Invalidate();
        element->Task(Milliseconds(0));
        return;
    }
    player.SetCompletionCallback();
    if (!visible || pending) element->Play(1);
}
