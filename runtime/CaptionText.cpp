// The caption texts' series and timing, the typing captions under the view,
// and the test of whether the interface is quiet enough to show a caption.

#include "runtime/CaptionText.h"

#include <array>

#include "core/LayoutConstants.h"
#include "runtime/AssetPlayerObject.h"
#include "runtime/Kind4Object.h"
#include "runtime/Preferences.h"
#include "runtime/RuntimeContext.h"
#include "runtime/RuntimeObjectTable.h"
#include "screens/CaptionTextObject.h"
#include "screens/EventQueue.h"
#include "screens/ScreenEvent.h"
#include "screens/ScreenManager.h"

namespace {

// The captions the timer callbacks can reach. A handle is its slot + 1 in the
// low byte and the slot's generation above; a slot is filled and emptied on
// the main thread only, while no timer of its caption runs.
constexpr int32_t kCaptionSlots = 16;

// The fields are atomic because timer callbacks read them off the main thread. A null fCaption
// marks a free slot; the handle is stored last on filling and cleared first on emptying.
struct CaptionSlot {
    std::atomic<int32_t> fHandle{0};
    std::atomic<CaptionText*> fCaption{nullptr};
};

std::array<CaptionSlot, kCaptionSlots> gCaptionSlots;
int32_t gCaptionGeneration = 0;

int32_t AddCaptionSlot(CaptionText* caption)
{
    for (int32_t slot = 0; slot < kCaptionSlots; ++slot) {
        CaptionSlot& entry = gCaptionSlots[static_cast<size_t>(slot)];
        if (entry.fCaption.load(std::memory_order_relaxed) != nullptr) continue;
        // The mask keeps 23 bits, so the handle stays positive after the shift by 8. Generation 1
        // in slot 0 gives 0x101, and the slot's next user gets a different handle.
        gCaptionGeneration = (gCaptionGeneration + 1) & 0x7FFFFF;
        const int32_t handle = (gCaptionGeneration << 8) | (slot + 1);
        entry.fCaption.store(caption, std::memory_order_release);
        entry.fHandle.store(handle, std::memory_order_release);
        return handle;
    }
    // With all slots taken the caption gets 0, which resolves to nothing, so its timer callbacks
    // have no effect.
    return 0;
}

void RemoveCaptionSlot(int32_t handle)
{
    const int32_t slot = (handle & 0xFF) - 1;
    if (slot < 0 || slot >= kCaptionSlots) return;
    CaptionSlot& entry = gCaptionSlots[static_cast<size_t>(slot)];
    // A handle from an earlier use of the slot must not empty it for the present caption.
    if (entry.fHandle.load(std::memory_order_acquire) != handle) return;
    entry.fHandle.store(0, std::memory_order_release);
    entry.fCaption.store(nullptr, std::memory_order_release);
}

// The caption the handle names, or null.
CaptionText* ResolveCaptionSlot(int32_t handle)
{
    const int32_t slot = (handle & 0xFF) - 1;
    if (handle <= 0 || slot < 0 || slot >= kCaptionSlots) return nullptr;
    const CaptionSlot& entry = gCaptionSlots[static_cast<size_t>(slot)];
    if (entry.fHandle.load(std::memory_order_acquire) != handle) return nullptr;
    return entry.fCaption.load(std::memory_order_acquire);
}

// The string number a new game's captions start from, unless the intro was
// skipped.
constexpr int32_t kNewGameFirstCaption = 4;

Preferences* CaptionPreferences()
{
    return CurrentRuntimeContext().fPreferences;
}

}  // namespace

// --- CaptionText ---

CaptionText::CaptionText() : fHandle(AddCaptionSlot(this)) {}

CaptionText::~CaptionText()
{
    // The switch-off branch calls no virtual method, which matters here because the derived part
    // is already gone.
    SetActive(0);
    fShowTimer.Kill();
    fTickTimer.Kill();
    RemoveCaptionSlot(fHandle);
}

void CaptionText::TickCallback(int32_t handle)
{
    if (CaptionText* const caption = ResolveCaptionSlot(handle)) caption->fTickPending.store(1, std::memory_order_release);
}

void CaptionText::ShowEndCallback(int32_t handle)
{
    if (CaptionText* const caption = ResolveCaptionSlot(handle)) caption->fShowEnded.store(1, std::memory_order_release);
}

void CaptionText::StopTimers()
{
    // Each timer is killed before its word is written, so a late callback cannot overwrite the new
    // state.
    fTickTimer.Kill();
    fTickPending.store(0, std::memory_order_release);
    fShowTimer.Kill();
    fShowEnded.store(1, std::memory_order_release);
}

void CaptionText::SetActive(int32_t flag)
{
    // Any nonzero flag counts as 1, so 5 on an active caption returns here and the series runs on.
    if ((flag != 0 ? 1 : 0) == fActive) return;
    if (flag == 0) {
        StopTimers();
        fActive = 0;
        fLibrary.UseProgram();
        return;
    }
    String name;
    LibraryName(name);
    fLibrary.Load(name);
    Milliseconds period;
    TickPeriod(period);
    fTickTimer.SetPeriod(period);
    fTickTimer.SetUserData(fHandle);
    fTickTimer.SetCallback(&CaptionText::TickCallback);
    ShowPeriod(period);
    if (period.Value() > 0) {
        fShowTimer.SetPeriod(period);
        fShowTimer.SetUserData(fHandle);
        fShowTimer.SetCallback(&CaptionText::ShowEndCallback);
    }
    // Sets the ended word too, so the first Update removes a string left over from an earlier run.
    StopTimers();
    fCurrentId = -1;
    fActive = 1;
    fTickTimer.Start();
}

int32_t CaptionText::Update(EventQueue& queue)
{
    // A due tick also hides the old string, which is how one without a show period gets replaced.
    if (ShowEnded() || TickPending()) {
        HideText(queue);
        fShowEnded.store(0, std::memory_order_release);
    }
    if (!TickPending()) return 1;
    fCurrentId = NextId();
    String text;
    // On failure the tick stays pending and the number has already moved on. With the default
    // NextId, when 7 cannot be loaded the next Update tries 8 without waiting for another period.
    if (!LoadResourceString(fLibrary, static_cast<uint32_t>(fCurrentId), text)) return 0;
    ShowText(text, queue);
    if (fShowTimer.Period().Value() > 0) fShowTimer.Start();
    fTickPending.store(0, std::memory_order_release);
    return 1;
}

void CaptionText::Stop(EventQueue* queue)
{
    if (fActive != 1) return;
    StopTimers();
    // No tick is pending now, so Update only hides the string. fActive stays 1, which lets Resume
    // start the ticks again.
    if (queue != nullptr) Update(*queue);
}

// Leaves the tick timer running, so the series goes on; a tick already pending makes Update show
// the next string at once.
void CaptionText::Cancel(EventQueue* queue)
{
    fShowTimer.Kill();
    fShowEnded.store(1, std::memory_order_release);
    if (queue != nullptr) Update(*queue);
}

void CaptionText::ResetTimers()
{
    if (fActive == 1) StopTimers();
    fCurrentId = -1;
}

void CaptionText::Resume()
{
    if (fActive != 0) fTickTimer.Start();
}

void CaptionText::StepBack()
{
    // At 6 this gives 5, and the next tick shows 6 again. 0 is left alone because -1 means
    // starting over from FirstId.
    if (fActive != 0 && fCurrentId != 0) --fCurrentId;
}

// --- TypingCaptions ---

TypingCaptions::TypingCaptions() { fFont.Create("Typist", 12, false, false, 0); }

int32_t TypingCaptions::FirstId()
{
    // A start id other than -1 wins over both the intro preference and strings already shown.
    if (fStartId != -1) return fStartId;
    const Preferences* const preferences = CaptionPreferences();
    if (fFirstShown != 0 || (preferences != nullptr && preferences->SkipIntro())) return 1;
    return kNewGameFirstCaption;
}

void TypingCaptions::HideText(EventQueue& queue)
{
    RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects;
    if (table == nullptr) return;
    RuntimeObject* const shown = table->FirstOfKind(kCaptionTextObjectKind);
    if (shown == nullptr) return;
    // The hiding is posted ahead of the detach, so the object is still attached when its
    // show-state is posted.
    queue.PostShowState(0, shown);
    queue.PostDetach(shown);
}

void TypingCaptions::ShowText(const String& text, EventQueue& queue)
{
    fFirstShown = 1;
    auto* const object = new CaptionTextObject();
    TextElement& element = object->Text();
    element.SetFont(fFont);
    element.SetColor(Color::FromStandard(0));
    element.SetText(text);
    // Measured only after font and text are set, since the position below depends on the size.
    const Rect measured = element.Frame();
    const int32_t width = measured.right - measured.left;
    const int32_t height = measured.bottom - measured.top;
    // On a span from 0 to 640, a text 100 wide would start at 320 - 50 = 270.
    const int32_t left = (kLayoutScreen.left + kLayoutScreen.right) / 2 - width / 2;
    const int32_t top = kLayoutInset.bottom - kBottomMargin - height;
    object->SetTextPosition(Point(left, top));
    // No pointer is kept here; HideText looks the caption up again in the object table by its
    // kind.
    queue.PostAttach(object);
}

// --- The interface's quiet ---

bool IsInterfaceQuiet()
{
    // A caption that is switched off answers false before anything else is looked at. Without an
    // object table, the tests that need one are passed over and the rest still count.
    const CaptionText* const caption = CurrentRuntimeContext().fCaptionText;
    if (caption == nullptr || !caption->IsShowing()) return false;
    RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects;
    if (table != nullptr) {
        const RuntimeObject* const box = table->FirstOfKind(kConversationBoxKind);
        if (box != nullptr && box->IsActivated()) return false;
        if (!table->KindList(kTextObjectKind)->IsEmpty()) return false;
        for (RuntimeObject* layout : table->Snapshot(kInterfaceLayoutKind)) {
            // An activated layout blocks captions only if it has a definition and is not the quiet
            // layout.
            if (layout->IsActivated() && layout->GetDefinition() != nullptr && layout->GetObjectId() != kQuietLayoutId) {
                return false;
            }
        }
    }
    if (IsVisibleMovieRunning()) return false;
    if (table != nullptr) {
        // The cast gives null when there is no view or it is of another class, and the movie test
        // is then skipped.
        if (const auto* const view = dynamic_cast<const Kind4Object*>(table->FirstOfKind(kViewKind))) {
            if (IsPlainMovieMedia(view->MediaObject())) return false;
        }
    }
    return gPendingFlowRequest == nullptr && gPendingDiscRequest == nullptr;
}

void RollCaptions(EventQueue& queue, KVAction* action)
{
    (void)queue;
    if (action == nullptr) return;
    CaptionText* const caption = CurrentRuntimeContext().fCaptionText;
    // A caption halted by Stop still counts as showing, so this does not restart it; Resume does.
    if (caption != nullptr && caption->IsArmed() != 0 && !caption->IsShowing()) caption->SetActive(1);
}
