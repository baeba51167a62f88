/*
 * Keeps an off-screen picture of stacked layers up to date and copies it to a window or another
 * surface. The parts meet in one stored dirty region: resizing and layers coming or going add to
 * it, composing adds what the layers report, trims it and repaints that part, and the copy out is
 * clipped by it. The working order is therefore create the surface, add layers, compose, copy,
 * clear; with the region cleared before the copy, the whole rectangle would be copied. The repaint
 * takes the list's order as the stacking order, first entry at the bottom.
 */
#include "media/CompositeElement.h"

#include <cstdio>
#include <vector>

#include "core/Surface.h"
#include "media/FillElement.h"
#include "platform/Window.h"

// The next position is looked up after fn returns, so fn must not remove the entry it is called
// for. Entries without a layer are passed over.
template <typename Fn>
void CompositeElement::ForEachLayer(Fn fn)
{
    for (auto p = fLayers.FirstPosition(); p != 0; p = fLayers.NextPosition(p)) {
        const LayerEntry* entry = fLayers.RefAtPosition(p);
        if (entry != nullptr && entry->fLayer != nullptr) fn(*entry->fLayer);
    }
}

CompositeElement::CompositeElement(bool showFrameRate) { SetFrameRateDisplay(showFrameRate); }

CompositeElement::~CompositeElement() = default;

bool CompositeElement::OpenResource(int32_t, int32_t) { return false; }
bool CompositeElement::Open(const String&) { return false; }
bool CompositeElement::OpenData(FileAccess&, uint32_t, int32_t) { return false; }
bool CompositeElement::OpenFile(const String&, int32_t) { return false; }

void CompositeElement::InvalidateRect(const Rect& rect)
{
    if (rect.IsEmpty()) return;
    fDirtyRegion += rect;
}

void CompositeElement::Invalidate() { InvalidateRect(GetBounds()); }

bool CompositeElement::IsDirty() { return !fDirtyRegion.CoversNothing(); }

void CompositeElement::ClearDirty()
{
    fDirtyRegion.MakeEmpty();
    // Collecting leaves a layer's own dirty state in place, so without this the next Compose would
    // find the same areas again and repaint them.
    ForEachLayer([](SurfacePeer& layer) { layer.ClearDirty(); });
}

Region CompositeElement::DirtyRegion() { return fDirtyRegion.GetRegion(); }

bool CompositeElement::AddDirtyArea(RegionHolder& accumulator)
{
    if (fDirtyRegion.CoversNothing()) return false;
    accumulator += fDirtyRegion;
    return true;
}

Rect CompositeElement::GetBounds()
{
    Rect bounds;
    return fSurface.GetBounds(bounds);
}

bool CompositeElement::SetBounds(const Rect& bounds)
{
    const bool done = fSurface.SetBounds(bounds) != 0;
    // Comes after the resize because it reads the bounds from the surface; it runs even when the
    // resize fails.
    Invalidate();
    return done;
}

PixelDepth CompositeElement::GetDepth()
{
    PixelDepth depth;
    return fSurface.GetPixelDepth(depth);
}

bool CompositeElement::SetDepth(const PixelDepth& depth) { return fSurface.SetDepth(depth) != 0; }

int32_t CompositeElement::MemoryKB() { return static_cast<int32_t>(fSurface.SizeInKilobytes()); }

bool CompositeElement::RenderInto(DisplayElement* target, const ScaledTime& time)
{
    // The surface holds one moment's picture, so any other time is refused.
    if (time.Count() != 0) return false;
    FillElement picture(fSurface);
    return picture.RenderInto(target, time);
}

RegionHolder CompositeElement::CopyClip(const Rect& source, const Rect& destination,
                                        const RegionHolder& clip) const
{
    // A stretched copy cannot be limited by the dirty area: its pixels land elsewhere.
    const bool sameSize = source.Width() == destination.Width() && source.Height() == destination.Height();
    // With nothing dirty the caller's clip stands alone, so a copy after clearing still delivers
    // the full rectangle.
    if (fDirtyRegion.CoversNothing() || !sameSize) return clip;
    RegionHolder moved(fDirtyRegion);
    // The dirty area is in surface coordinates and the clip in the target's: a source left of 10
    // copied to a left of 50 moves it 40 to the right.
    moved.Offset(destination.left - source.left, destination.top - source.top);
    if (clip.IsEmpty()) return moved;
    return clip + moved;
}

bool CompositeElement::Draw(SurfaceRef& target, const Rect& source, const Rect& destination,
                            const RegionHolder& clip)
{
    Rect from = source;
    Rect to = destination;
    // One empty rectangle is enough to replace both, so a given source is dropped when the
    // destination is empty.
    if (source.IsEmpty() || destination.IsEmpty()) {
        from = GetBounds();
        to = GetDrawBounds();
    }
    const bool copied =
        SurfaceRef::CopyBitsFrom(fSurface, target, from, to, CopyClip(from, to, clip), Paint()) != 0;
    // Must follow the copy, whose clip is built from the dirty region.
    ClearDirty();
    return copied;
}

bool CompositeElement::DrawTo(Window& window, const Rect& source, const Rect& destination,
                              const RegionHolder& clip, bool clear)
{
    bool copied = false;
    Surface* surface = fSurface.GetSurface();
    if (fSurface.IsValid() && surface != nullptr && window.Handle() != 0) {
        copied = surface->CopyToWindow(window, source, destination, CopyClip(source, destination, clip),
                                       Paint()) != 0;
    }
    // A caller that copies the same change to several places passes clear only with the last copy;
    // until then the region stays and limits each one.
    if (clear) ClearDirty();
    return copied;
}

bool CompositeElement::ComposeAndDraw(Window& window, const Rect& source, const Rect& destination, bool clear)
{
    // False means either that there was nothing to repaint, in which case the window is not
    // touched, or that the copy failed.
    if (!Compose()) return false;
    return DrawTo(window, source, destination, RegionHolder(), clear);
}

bool CompositeElement::DrawToWindow(Window& window, bool clear)
{
    // Using one rectangle as source and destination keeps the sizes equal and the offset zero, so
    // the dirty area can limit the copy.
    const Rect area = Rect::Overlap(GetBounds(), window.ClientRect());
    return DrawTo(window, area, area, RegionHolder(), clear);
}

bool CompositeElement::ComposeAndDrawToWindow(Window& window, bool clear)
{
    if (!Compose()) return false;
    return DrawToWindow(window, clear);
}

bool CompositeElement::CreateSurface(const Rect& rect, int32_t kind, const Color& background,
                                     const PixelDepth& depth, uintptr_t option)
{
    // The old surface goes first, so a failure below leaves the element with none, while the dirty
    // area and background colour stay as they were.
    fSurface.Release();
    if (fSurface.DrawWithMode(rect, kind, depth, PixelFormat(), option, 0) == 0) return false;
    InvalidateRect(rect);
    fBackground = background;
    return true;
}

void CompositeElement::Reset()
{
    // Turning the figure off may mark its place dirty, so this comes before the dirty region is
    // emptied.
    SetFrameRateDisplay(false);
    fSurface.Release();
    fLayers.RemoveAll();
    fDirtyRegion.MakeEmpty();
    fRedrawLimit.MakeEmpty();
    fExcluded.MakeEmpty();
    fNoBackground.MakeEmpty();
    fClearBackground = 1;
}

bool CompositeElement::Compose()
{
    const Milliseconds now = Milliseconds::Now();
    // The layers get their time step before they are asked for dirty areas, so what changes in
    // this step is painted in this same pass.
    TaskLayers(now);
    bool changed = !fDirtyRegion.CoversNothing();
    // The call stands left of the || on purpose: the other way round, the first dirty layer would
    // stop the later ones from being collected.
    ForEachLayer([&](SurfacePeer& layer) { changed = layer.CollectDirty(fDirtyRegion) != 0 || changed; });
    if (!changed && !ShowsFrameRate()) return false;

    // An empty limit means no limit, not that nothing may be redrawn. The cuts change the stored
    // region itself, so the copy out is held to them too.
    if (!fRedrawLimit.CoversNothing()) fDirtyRegion.Intersect(fRedrawLimit);
    if (!fExcluded.CoversNothing()) fDirtyRegion.Subtract(fExcluded);
    fDirtyRegion.IntersectRect(GetBounds());
    // A region that covers nothing may hold no region at all, which as a clip
    // would let everything through: nothing is painted then.
    const bool dirty = !fDirtyRegion.CoversNothing();
    if (!dirty && !ShowsFrameRate()) return false;
    // Without layers not even the background is filled; the dirty region remains for a later pass.
    if (fLayers.IsEmpty()) return false;

    if (dirty) DrawDirtyArea();
    // Written after the layers so that the figure lies on top of them.
    if (ShowsFrameRate()) WriteFrameRate(now);
    return true;
}

bool CompositeElement::HasAreaToCompose()
{
    if (fLayers.IsEmpty()) return false;
    // Works on a copy and repeats Compose's trimming, so the two must be changed together. The
    // layers are not stepped here, so a change due at the next step is not foreseen.
    RegionHolder area = fDirtyRegion;
    ForEachLayer([&](SurfacePeer& layer) { layer.CollectDirty(area); });
    if (!fRedrawLimit.CoversNothing()) area.Intersect(fRedrawLimit);
    if (!fExcluded.CoversNothing()) area.Subtract(fExcluded);
    area.IntersectRect(GetBounds());
    return !area.CoversNothing();
}

void CompositeElement::DrawDirtyArea()
{
    std::vector<SurfacePeer*> layers;
    layers.reserve(fLayers.Count());
    ForEachLayer([&](SurfacePeer& layer) { layers.push_back(&layer); });
    // Everything below the topmost layer that covers the screen is hidden by it.
    size_t skip = 0;
    for (size_t i = 0; i < layers.size(); ++i) {
        // The last match wins, being the topmost. With four layers and layer 2 covering the
        // screen, only layers 2 and 3 are drawn. skip is 0 both when no layer covers the screen
        // and when the bottom one does.
        if (layers[i]->IsScreenCovered() != 0) skip = i;
    }
    // Each layer is drawn where the dirty area is not hidden by the opaque
    // rectangles of the layers above it, found from the top down.
    std::vector<RegionHolder> clips(layers.size());
    RegionHolder hidden;
    for (size_t i = layers.size(); i-- > skip;) {
        // The clip is taken before the layer adds its own opaque parts, or it would hide itself.
        // If the dirty area spans 0 to 100 across and a layer above is opaque from 40 to 60, this
        // layer gets 0 to 40 and 60 to 100.
        clips[i] = hidden.CoversNothing() ? fDirtyRegion : fDirtyRegion - hidden;
        layers[i]->CollectOpaque(hidden);
    }
    if (fClearBackground != 0 && skip == 0) {
        // By now hidden holds the opaque parts of all the layers, so the colour goes only where
        // something below them can show through.
        RegionHolder background = hidden.CoversNothing() ? fDirtyRegion : fDirtyRegion - hidden;
        if (!fNoBackground.CoversNothing()) background.Subtract(fNoBackground);
        // An empty region as a clip lets nothing through; one that holds no
        // region lets everything through, so nothing is filled then.
        if (!background.CoversNothing()) fSurface.FillRect(fBackground, GetBounds(), background);
    }
    // Painting runs upward, opposite to the clip search, so that layers with see-through parts
    // blend over what lies beneath.
    for (size_t i = skip; i < layers.size(); ++i) {
        if (!clips[i].CoversNothing()) layers[i]->DrawAll(fSurface, clips[i]);
    }
}

void CompositeElement::AddLayerArea(SurfacePeer* layer) { layer->CollectBounds(fDirtyRegion); }

LayerEntry* CompositeElement::FindLayer(SurfacePeer* layer)
{
    for (auto p = fLayers.FirstPosition(); p != 0; p = fLayers.NextPosition(p)) {
        LayerEntry* entry = fLayers.RefAtPosition(p);
        if (entry != nullptr && entry->fLayer == layer) return entry;
    }
    return nullptr;
}

bool CompositeElement::HasKey(const BitFlags& key)
{
    for (auto p = fLayers.FirstPosition(); p != 0; p = fLayers.NextPosition(p)) {
        const LayerEntry* entry = fLayers.RefAtPosition(p);
        if (entry != nullptr && entry->fFlags == key) return true;
    }
    return false;
}

bool CompositeElement::AddLayer(SurfacePeer* layer, const BitFlags& key)
{
    // The unique key is what gives a new layer one definite place in the order.
    if (layer == nullptr || FindLayer(layer) != nullptr || HasKey(key)) return false;
    int32_t index = 0;
    for (auto p = fLayers.FirstPosition(); p != 0; p = fLayers.NextPosition(p), ++index) {
        const LayerEntry* entry = fLayers.RefAtPosition(p);
        // Stops at the first smaller key. Among keys 30, 20 and 10, a new 25 stops at 20 and goes
        // in at index 1; a new 5 never stops, and index 3 puts it at the end, on top.
        if (entry != nullptr && key.Greater(entry->fFlags)) break;
    }
    if (!fLayers.InsertAt(index, LayerEntry(layer, key))) return false;
    AddLayerArea(layer);
    return true;
}

bool CompositeElement::HasLayer(SurfacePeer* layer) { return layer != nullptr && FindLayer(layer) != nullptr; }

bool CompositeElement::RemoveLayer(SurfacePeer* layer)
{
    if (layer == nullptr) return false;
    for (auto p = fLayers.FirstPosition(); p != 0; p = fLayers.NextPosition(p)) {
        const LayerEntry* entry = fLayers.RefAtPosition(p);
        if (entry == nullptr || entry->fLayer != layer) continue;
        // The area has to be taken while the layer is still listed; afterwards Compose no longer
        // asks it, and its picture would stay on the surface.
        AddLayerArea(layer);
        layer->CollectDirty(fDirtyRegion);
        fLayers.RemoveAtPosition(p);
        return true;
    }
    return false;
}

bool CompositeElement::RemoveLayer(const BitFlags& key)
{
    for (auto p = fLayers.FirstPosition(); p != 0; p = fLayers.NextPosition(p)) {
        const LayerEntry* entry = fLayers.RefAtPosition(p);
        if (entry == nullptr || !(entry->fFlags == key)) continue;
        // An entry without a layer has no area to repaint but is removed all the same.
        if (entry->fLayer != nullptr) AddLayerArea(entry->fLayer);
        fLayers.RemoveAtPosition(p);
        return true;
    }
    return false;
}

void CompositeElement::RemoveLayersInRange(const BitFlags& low, const BitFlags& high)
{
    auto p = fLayers.FirstPosition();
    while (p != 0) {
        const LayerEntry* entry = fLayers.RefAtPosition(p);
        // Both ends belong to the range, and every match goes, not just the first: 10 to 20 takes
        // keys 20 and 10 and leaves 30.
        if (entry == nullptr || !entry->fFlags.GreaterEqual(low) || !entry->fFlags.LessEqual(high)) {
            p = fLayers.NextPosition(p);
            continue;
        }
        if (entry->fLayer != nullptr) AddLayerArea(entry->fLayer);
        // The removal hands back the position to go on from, so stepping again here would skip an
        // entry.
        p = fLayers.RemoveAtPosition(p);
    }
}

bool CompositeElement::SetLayerKey(SurfacePeer* layer, const BitFlags& key)
{
    if (HasKey(key)) return false;
    LayerEntry* entry = FindLayer(layer);
    if (entry == nullptr || layer == nullptr) return false;
    AddLayerArea(layer);
    entry->fFlags = key;
    return true;
}

void CompositeElement::InvalidateLayers()
{
    ForEachLayer([&](SurfacePeer& layer) {
        layer.CollectBounds(fDirtyRegion);
        layer.CollectDirty(fDirtyRegion);
    });
}

void CompositeElement::TaskLayers(Milliseconds now)
{
    ForEachLayer([now](SurfacePeer& layer) { layer.Tick(now); });
}

bool CompositeElement::AddToLayers(DisplayElement* element, const Point& position)
{
    bool added = false;
    // Each layer is asked even after one has accepted, so the element may end up in several; the
    // call must stay left of the ||.
    ForEachLayer([&](SurfacePeer& layer) { added = layer.AddEntry(element, position) != 0 || added; });
    return added;
}

bool CompositeElement::RemoveFromLayers(DisplayElement* element)
{
    bool removed = false;
    ForEachLayer([&](SurfacePeer& layer) { removed = layer.RemoveElement(element) != 0 || removed; });
    return removed;
}

uint32_t CompositeElement::ElementCount()
{
    uint32_t count = 0;
    ForEachLayer([&](SurfacePeer& layer) { count += layer.ElementCount(); });
    return count;
}

uint32_t CompositeElement::MemoryKBOfLayers()
{
    uint32_t total = 0;
    // Counts the layers alone; the composed surface's own size comes from MemoryKB.
    ForEachLayer([&](SurfacePeer& layer) { total += layer.SizeInKilobytes(); });
    return total;
}

void CompositeElement::SetFrameRateDisplay(bool on)
{
    if (!on) {
        // The figure's place is composed again without it.
        if (fShowFrameRate) InvalidateRect(fFrameRateText.GetBounds());
        fFrameRateText.Invalidate();
        fShowFrameRate = false;
        fFrameRateStamp = Milliseconds(0);
        return;
    }
    fShowFrameRate = true;
    // The first frame time is measured from here. Turning the figure on while it is already on
    // also starts the average afresh.
    fFrameRateStamp = Milliseconds::Now();
    fFrameRateText.SetColor(Color::FromStandard(6));
    fFrameRateText.SetAlignment(TextElement::kLeft);
    // The figure averages the frames seen since it was turned on, up to the
    // last kFrameTimes of them.
    fFrameTimes.RemoveAll();
    fFrameTimes.SetCapacity(kFrameTimes);
}

void CompositeElement::WriteFrameRate(Milliseconds now)
{
    const Milliseconds elapsed = now - fFrameRateStamp;
    fFrameRateStamp = now;
    // The oldest time makes room before the new one is added, so at most kFrameTimes are ever
    // averaged.
    if (fFrameTimes.Count() >= kFrameTimes) fFrameTimes.RemoveFirst();
    fFrameTimes.AddTail(elapsed.Value());
    double sum = 0;
    for (uint32_t i = 0; i < fFrameTimes.Count(); ++i) {
        const uint32_t* time = fFrameTimes.ValueAtIndex(static_cast<int32_t>(i));
        if (time != nullptr) sum += *time;
    }
    const double average = fFrameTimes.Count() != 0 ? sum / fFrameTimes.Count() : 0;
    // Times are in milliseconds: frames of 40 and 60 average 50 and give 20.0. An average of 0
    // gives 0 instead of a division by zero.
    double rate = average > 0 ? 1000.0 / average : 0;
    // Frames averaging more than ten seconds show as 0.0.
    if (rate < 0.1) rate = 0;
    char figure[32];
    std::snprintf(figure, sizeof figure, "%.1f", rate);
    fFrameRateText.SetText(String(figure));
    fFrameRateText.Draw(fSurface, Rect(), Rect(), RegionHolder());
    // Added after Compose has trimmed the region, so the figure is copied out even outside the
    // redraw limit, and its place is repainted before the next figure is written.
    InvalidateRect(fFrameRateText.GetBounds());
}
