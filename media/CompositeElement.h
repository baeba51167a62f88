#pragma once

// The element that composes the game screen: an off-screen surface of the
// screen's size and the screen's layers, bottom first.
// (1) Layers stand in descending key order, keys compared unsigned: the
//     largest key lies at the bottom, the smallest nearest the viewer.
// (2) No two layers share a key, and no layer stands twice.
// A redraw repaints only the dirty area: the background colour where no
// opaque layer hides it, then the layers from the lowest one still visible up
// to the top, each clipped to the part of that area that the opaque pictures
// of the layers above it leave showing. The screen manager then copies what
// changed to the window.
// The dirty area is kept as a region, not as the framed elements' single
// rectangle: two small changes far apart must not repaint the screen between.

#include <cstdint>

#include "collections/Array.h"
#include "core/Color.h"
#include "core/Region.h"
#include "core/String.h"
#include "core/SurfaceRef.h"
#include "graphics/SurfacePeer.h"
#include "media/FramedElement.h"
#include "media/TextElement.h"

class Window;

class CompositeElement : public FramedElement {
public:
    // How many frame times the frame-rate figure averages.
    static constexpr uint32_t kFrameTimes = 20;

    explicit CompositeElement(bool showFrameRate = false);
    ~CompositeElement() override;

    // The composed screen is made, never loaded.
    bool OpenResource(int32_t resourceId, int32_t resourceType) override;
    bool Open(const String& path) override;
    bool OpenData(FileAccess& file, uint32_t position, int32_t format) override;
    bool OpenFile(const String& path, int32_t format) override;
    bool CanOpenResource() override { return false; }
    void Close() override {}
    bool IsOpen() override { return fSurface.IsValid(); }

    void InvalidateRect(const Rect& rect) override;
    void Invalidate() override;
    // Only this element's own region counts; the layers are asked when composing.
    bool IsDirty() override;
    void ClearDirty() override;
    Region DirtyRegion() override;
    bool AddDirtyArea(RegionHolder& accumulator) override;

    Rect GetBounds() override;
    // Resizes the surface; the whole new area is to be composed.
    bool SetBounds(const Rect& bounds) override;
    PixelDepth GetDepth() override;
    bool SetDepth(const PixelDepth& depth) override;
    bool HasSurface() override { return true; }
    SurfaceRef* SurfaceOf() override { return &fSurface; }
    int32_t MemoryKB() override;
    // Gives a fill element the composed surface, at time 0 only.
    bool RenderInto(DisplayElement* target, const ScaledTime& time) override;
    // Copies the composed surface, limited to the clip and the dirty area,
    // and clears the dirty area.
    bool Draw(SurfaceRef& target, const Rect& source, const Rect& destination,
              const RegionHolder& clip) override;

    // A surface over rect of the kind and depth, all to be composed, with
    // background as the background colour.
    bool CreateSurface(const Rect& rect, int32_t kind, const Color& background, const PixelDepth& depth,
                       uintptr_t option);
    // Back to the state after construction with the frame rate off: no
    // surface, no layers, nothing dirty, limited or excluded.
    void Reset();

    // Repaints the dirty area into the surface; false when there was nothing
    // to repaint. The dirty area stays until it is copied out with clearing.
    bool Compose();
    // Whether Compose would repaint now: a dirty area (the layers' too) that
    // the redraw limit, the excluded area and the bounds leave something of.
    // Nothing changes.
    bool HasAreaToCompose();
    bool DrawTo(Window& window, const Rect& source, const Rect& destination, const RegionHolder& clip,
                bool clear);
    bool ComposeAndDraw(Window& window, const Rect& source, const Rect& destination, bool clear);
    // The surface's part that lies in the window's client area, in place.
    bool DrawToWindow(Window& window, bool clear);
    bool ComposeAndDrawToWindow(Window& window, bool clear);

    void UniteRedrawLimit(const Rect& rect) { fRedrawLimit += rect; }
    void SetRedrawLimit(const Rect& rect) { fRedrawLimit = rect; }
    void ClearRedrawLimit() { fRedrawLimit.MakeEmpty(); }
    void SetExcluded(const Rect& rect) { fExcluded = rect; }
    void ClearExcluded() { fExcluded.MakeEmpty(); }
    void UniteNoBackground(const Rect& rect) { fNoBackground += rect; }
    void SetNoBackground(const Rect& rect) { fNoBackground = rect; }
    void ClearNoBackground() { fNoBackground.MakeEmpty(); }
    Color BackgroundColor() const { return fBackground; }
    void SetClearBackground(bool clear) { fClearBackground = clear ? 1 : 0; }
    bool ClearsBackground() const { return fClearBackground != 0; }

    // Puts the layer under key before the first layer with a smaller key;
    // its area is to be composed. False for no layer, a layer already here or
    // a key already used.
    bool AddLayer(SurfacePeer* layer, const BitFlags& key);
    bool HasLayer(SurfacePeer* layer);
    // The first layer with the key, or with a key in the range, leaves; its
    // area is to be composed.
    bool RemoveLayer(const BitFlags& key);
    // The layer leaves; its whole area and its own dirty area are to be
    // composed. False for no layer or one not here.
    bool RemoveLayer(SurfacePeer* layer);
    void RemoveLayersInRange(const BitFlags& low, const BitFlags& high);
    bool SetLayerKey(SurfacePeer* layer, const BitFlags& key);
    uint32_t LayerCount() const { return fLayers.Count(); }
    // Every layer's whole area and dirty area are to be composed.
    void InvalidateLayers();
    void TaskLayers(Milliseconds now);
    // Asks every layer; true when any took, or gave up, the element.
    bool AddToLayers(DisplayElement* element, const Point& position);
    bool RemoveFromLayers(DisplayElement* element);
    uint32_t ElementCount();
    uint32_t MemoryKBOfLayers();

    void SetFrameRateDisplay(bool on);
    bool ShowsFrameRate() const { return fShowFrameRate; }
    // The figure last written, frames per second with one decimal, and where.
    SafeString FrameRateText() const { return fFrameRateText.GetText(); }
    Rect FrameRateBounds() { return fFrameRateText.GetBounds(); }

private:
    // Calls fn with every layer, bottom first.
    template <typename Fn>
    void ForEachLayer(Fn fn);
    // Fills the background and draws the layers over the dirty area, none of
    // them where an opaque layer above hides it.
    void DrawDirtyArea();
    void AddLayerArea(SurfacePeer* layer);
    LayerEntry* FindLayer(SurfacePeer* layer);
    bool HasKey(const BitFlags& key);
    // What a copy out is held to: the clip and the dirty area moved by offset,
    // or the clip alone when the dirty area does not apply.
    RegionHolder CopyClip(const Rect& source, const Rect& destination, const RegionHolder& clip) const;
    void WriteFrameRate(Milliseconds now);

    SurfaceRef fSurface;
    LayerEntryList fLayers;
    RegionHolder fDirtyRegion;
    RegionHolder fRedrawLimit;
    RegionHolder fExcluded;
    RegionHolder fNoBackground;
    Color fBackground;
    TextElement fFrameRateText;
    int32_t fClearBackground = 1;
    // The clock may read 0, so the stamp alone cannot tell whether the figure is on.
    bool fShowFrameRate = false;
    Milliseconds fFrameRateStamp;
    Array<uint32_t> fFrameTimes{1, 0, Array<uint32_t>::kAutoGrow};
};
