#pragma once

// The camera: the viewfinder panel over the view band and the photos it
// takes. An armed viewfinder takes a photo of what the view shows under it at
// every click while the camera has room (24 photos), counts the exposures
// left down, plays the shutter or, once full, the full sound, and passes the
// click on to the character and the explorable area under it; an unarmed one
// only shows the camera's picture.
// (1) The camera's count lives in the game state and never passes 24.
// (2) A photo's frame lies inside the 600 by 240 view band: it is shifted
//     sideways to fit, never cut.
// (3) The panel holds one count of each of its two sound clips from its start
//     to its stop or its end.

#include <cstdint>
#include <optional>

#include "core/Rect.h"
#include "media/FillElement.h"
#include "media/TextElement.h"
#include "runtime/ViewfinderPanelBase.h"

class ClipObject;
class EventQueue;
class ScreenEvent;

inline constexpr uint32_t kCameraCapacity = 24;

class ViewfinderPanel : public ViewfinderPanelBase {
public:
    static inline const Rect kCounterBox{0, 0, 25, 25};
    static inline const Point kCounterCorner{3, 5};

    explicit ViewfinderPanel(int32_t armed);
    ~ViewfinderPanel() override;
    ViewfinderPanel(const ViewfinderPanel&) = delete;
    ViewfinderPanel& operator=(const ViewfinderPanel&) = delete;

    // Pauses the caption texts while the panel is up, then asks for its show.
    void OnActivate(ScreenEvent& event, EventQueue& queue) override;
    void OnDeactivate(ScreenEvent& event, EventQueue& queue) override;
    void OnMouseClick(ScreenEvent& event, EventQueue& queue) override;
    RuntimeObject* Show(ScreenEvent& event, EventQueue& queue) override;
    void Hide(ScreenEvent& event, EventQueue& queue) override;
    void OnCommand(ScreenEvent& event, EventQueue& queue) override;
    int32_t HitMode() const override { return 2; }
    int32_t PanelAsset() const override;

    bool IsArmed() const { return fArmed != 0; }
    ClipObject* ShutterPlayer() const { return fShutter; }
    ClipObject* FullPlayer() const { return fFull; }
    const TextElement& CounterText() const { return fCounterText; }
    // The viewfinder's frame in screen coordinates: the stage's bounds, or
    // the panel's rectangle before the picture is in it.
    Rect Frame();

    // Plays the full sound when the camera is full, else the shutter.
    void SwitchShutterAssets(ScreenEvent& event, EventQueue& queue);
    // Sets the counter to the exposures left and puts it over the picture.
    void DrawCounter();

private:
    void LetPlayersGo(ScreenEvent* event, EventQueue* queue);

    TextElement fCounterText;
    FillElement fCounterBox;
    ClipObject* fShutter = nullptr;
    ClipObject* fFull = nullptr;
    int32_t fArmed;
    bool fCounterInStage = false;
};

// 24 minus the camera's count.
int32_t CameraExposuresLeft();
// Takes a photo of the whole asset (0, 0, 300, 240) while the camera has room;
// nothing for an id that names no asset.
void TakePhotoOfAsset(int32_t assetRefId);
// The click on an armed viewfinder.
void ShootViewfinder(ViewfinderPanel& panel, ScreenEvent& event, EventQueue& queue);
// Stores a photo of what the view shows under the viewfinder; false when
// there is nothing to photograph.
bool CaptureViewfinderPhoto(ViewfinderPanel& panel);
// The frame (screen coordinates) placed in the view band: shifted sideways
// into 0..600 of the band and made the band's height.
Rect PhotoFrameInBand(const Rect& frame);
