// The asset panel and the gadget overlay panel.
#include "runtime/GadgetOverlayPanel.h"

#include "core/LayoutConstants.h"
#include "runtime/RegisteredAssets.h"
#include "runtime/RuntimeContext.h"
#include "screens/CaptionTextSwitch.h"
#include "screens/ElementList.h"
#include "screens/ScreenEvent.h"

// An asset panel ties one asset's media to its own visibility: Show starts it after the base has
// shown the panel, and Hide ends it after the base has hidden it. The gadget overlay adds the
// pausing of caption texts around its activation, and puts the media's picture into the panel
// layer through the screen manager.
RuntimeObject* AssetPanel::Show(ScreenEvent& event, EventQueue& queue)
{
    RuntimeObject* const shown = RectangleObject::Show(event, queue);
    fMedia.Start(PanelAsset(), event, queue);
    return shown;
}

void AssetPanel::Hide(ScreenEvent& event, EventQueue& queue)
{
    RectangleObject::Hide(event, queue);
    fMedia.End(event, queue);
}

void GadgetOverlayPanel::OnActivate(ScreenEvent& event, EventQueue& queue)
{
    SetCaptionTextsRunning(0, queue);
    AssetPanel::OnActivate(event, queue);
}

void GadgetOverlayPanel::OnDeactivate(ScreenEvent& event, EventQueue& queue)
{
    AssetPanel::OnDeactivate(event, queue);
    SetCaptionTextsRunning(1, queue);
}

void GadgetOverlayPanel::Hide(ScreenEvent& event, EventQueue& queue)
{
    ScreenManager* const screen = CurrentRuntimeContext().fScreenManager;
    // RemoveFromPanel finds its element through the running media, so the panel must leave the
    // screen before the base call ends that media. A state of 0 needs no removal.
    if (screen != nullptr && GetState() != 0) screen->ShowColourPanel(*this, *this, 0);
    AssetPanel::Hide(event, queue);
}

void GadgetOverlayPanel::OnCommand(ScreenEvent& event, EventQueue& queue)
{
    AssetPanel::OnCommand(event, queue);
    if (ScreenManager* const screen = CurrentRuntimeContext().fScreenManager) {
        screen->ShowColourPanel(*this, *this, event.Code());
    }
}

int32_t GadgetOverlayPanel::PanelAsset() const { return RegisteredAssets().fOverlayAsset; }

void GadgetOverlayPanel::AddToPanel(ElementList& panel)
{
    if (FillElement* const element = PlayerElement()) panel.Add(element, kLayoutInset.TopLeft());
}

void GadgetOverlayPanel::RemoveFromPanel(ElementList& panel)
{
    if (FillElement* const element = PlayerElement()) panel.RemoveElement(element);
}

// The id is read when a panel is shown, so media already running is not changed by this call.
void SetOverlayAssetId(int32_t assetId) { RegisteredAssets().fOverlayAsset = assetId; }
