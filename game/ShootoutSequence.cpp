// The shoot-out's state and its draws.
#include "game/ShootoutSequence.h"

#include <array>

#include "content/GameDatabase.h"
#include "content/KVAssetRef.h"
#include "content/KVVariable.h"
#include "core/RandomGenerator.h"
#include "game/CalloutArguments.h"
#include "runtime/AssetPlayerObject.h"
#include "runtime/GoToView.h"
#include "runtime/Preferences.h"
#include "runtime/RuntimeContext.h"
#include "runtime/ScriptTimers.h"
#include "screens/EventQueue.h"

namespace {

using namespace shootout;

// Rows are goons and columns are steps, both counted from 0 here while goons are numbered from 1
// elsewhere: goon 2 at step 1 is row 1, column 1, view 62264.
constexpr int32_t kGoonViews[kGoonCount][kStepCount] = {
    {62256, 62258, 62260},
    {62262, 62264, 62266},
    {62268, 62270, 62272},
};

// One state serves every function here. The arrays are indexed by goon number less one, while
// fCurrentGoon holds the number itself, so that 0 can mean no goon on screen.
struct ShootoutState {
    // An id of 0 stands for a goon without a variable; WriteGoonFlag skips it.
    std::array<int32_t, kGoonCount> fGoonVariableIds{};
    std::array<bool, kGoonCount> fGoonShot{};
    // The step of the view to show next, not of the one on screen: NextShootoutView advances it as
    // soon as it has picked a view.
    std::array<int32_t, kGoonCount> fGoonStep{};
    int32_t fCurrentGoon = 0;
    // Indexed by the value of OneShotFlag, so the size must follow that enum. True means the flag
    // has not been consumed yet.
    std::array<bool, 3> fOneShot{true, true, true};
};

ShootoutState& State()
{
    static ShootoutState state;
    return state;
}

// A number from 0 to 100 below the threshold hits.
bool DrawHits(int32_t threshold) { return RandomGenerator(0, 100).Next() < threshold; }

char Difficulty()
{
    const Preferences* const preferences = CurrentRuntimeContext().fPreferences;
    // Without preferences the difficulty is 'N', which HitThreshold treats as normal through its
    // default case.
    return preferences != nullptr ? preferences->ActionSceneDifficulty() : 'N';
}

// Writes the flag into the goon's variable when it is still there.
void WriteGoonFlag(int32_t goon, bool value)
{
    const int32_t id = State().fGoonVariableIds[goon];
    if (id == 0) return;
    const ObjectRef<KVVariable> variable = FindContent<KVVariable>(id);
    if (!variable.IsNull()) callouts::StoreBooleanIfChanged(*variable.Get(), value ? 1 : 0);
}

// Leaves the variable ids and the one-shot flags alone, which is what lets ResetShootout keep them
// across a load.
void ClearRound()
{
    ShootoutState& state = State();
    state.fGoonShot.fill(false);
    state.fGoonStep.fill(0);
    state.fCurrentGoon = 0;
}

}  // namespace

namespace shootout {

int32_t GoonView(int32_t goon, int32_t step)
{
    // 0 stands for no view; the test also keeps the table lookup within its bounds.
    if (goon < 1 || goon > kGoonCount || step < 0 || step >= kStepCount) return 0;
    return kGoonViews[goon - 1][step];
}

int32_t HitThreshold(int32_t stage, char difficulty)
{
    const bool first = stage == 1;
    switch (difficulty) {
    case 'E':
        return first ? 20 : 50;
    case 'H':
        return first ? 60 : 80;
    default:
        return first ? 40 : 65;
    }
}

// With goons 2 and 3 down, a draw of 2 gives next 3, which is down, and after 1, so goon 1 is
// picked. With all three down it would still return a goon, which is why NextShootoutView handles
// that case first.
int32_t PickGoon(int32_t draw, const bool (&down)[kGoonCount])
{
    // Each draw names a goon; when that goon is down, the next goon after it
    // (wrapping) takes its place, or the one after that when the next is
    // down too.
    const int32_t named = draw < 1 ? 1 : (draw > kGoonCount ? kGoonCount : draw);
    if (!down[named - 1]) return named;
    const int32_t next = named % kGoonCount + 1;
    const int32_t after = next % kGoonCount + 1;
    return down[next - 1] ? after : next;
}

}  // namespace shootout

void StartShootout(KVVariable* goon1, KVVariable* goon2, KVVariable* goon3)
{
    const KVVariable* const goons[kGoonCount] = {goon1, goon2, goon3};
    for (int32_t goon = 0; goon < kGoonCount; ++goon) {
        State().fGoonVariableIds[goon] = goons[goon] != nullptr ? goons[goon]->fID : 0;
    }
    ClearRound();
    // The ids must be stored by now, as WriteGoonFlag finds each variable through them.
    for (int32_t goon = 0; goon < kGoonCount; ++goon) WriteGoonFlag(goon, false);
}

// The variables belong to the game being left, whose store is about to
// close: they are not written.
void ResetShootout() { ClearRound(); }

// With the ids at 0, later flag writes do nothing until StartShootout stores new ones.
void ReleaseShootout() { State().fGoonVariableIds.fill(0); }

void NextShootoutView(EventQueue& queue)
{
    ShootoutState& state = State();
    const bool down[kGoonCount] = {state.fGoonShot[0], state.fGoonShot[1], state.fGoonShot[2]};
    if (down[0] && down[1] && down[2]) {
        state.fCurrentGoon = 0;
        GoToView(kAllDownView, queue);
        return;
    }
    const int32_t goon = PickGoon(RandomGenerator(1, kGoonCount).Next(), down);
    state.fCurrentGoon = goon;
    int32_t& step = state.fGoonStep[goon - 1];
    // The view is looked up before the step advances. A goon picked four times shows steps 0, 1, 2
    // and 2; goon 1 thus goes through 62256, 62258, 62260 and 62260 again.
    const int32_t view = GoonView(goon, step);
    if (step < kStepCount - 1) ++step;
    GoToView(view != 0 ? view : kAllDownView, queue);
}

void RollGoonShot(KVVariable& hit, const KVVariable& stage, int32_t timerId, EventQueue& queue)
{
    const int32_t reached = stage.GetInteger();
    // The stage variable runs one ahead of HitThreshold's stages: 2 at normal difficulty gives 40,
    // so draws 0 to 39 hit, and 3 gives 65. Any other value gives 0, which no draw is below.
    const int32_t threshold = reached == 2   ? HitThreshold(1, Difficulty())
                              : reached == 3 ? HitThreshold(2, Difficulty())
                                             : 0;
    const bool hits = DrawHits(threshold);
    callouts::StoreBooleanIfChanged(hit, hits ? 1 : 0);
    if (!hits) PostTimerStop(timerId, queue);
}

void RollQuelShot(int32_t timerId, EventQueue& queue)
{
    const ShootoutState& state = State();
    if (state.fCurrentGoon == 0) return;
    // NextShootoutView has already advanced this step, so it is 1 while the first view is up and 2
    // from the second view on; at normal difficulty the threshold goes from 40 to 65.
    const int32_t step = state.fGoonStep[state.fCurrentGoon - 1];
    const int32_t threshold = step == 1 ? HitThreshold(1, Difficulty())
                              : step == 2 ? HitThreshold(2, Difficulty())
                              : step == 3 ? 101
                                          : 0;
    if (!DrawHits(threshold)) return;
    // Here a hit stops the timer, whereas in RollGoonShot a miss does.
    PostTimerStop(timerId, queue);
    const ObjectRef<KVAssetRef> sound = FindContent<KVAssetRef>(kPlayerHitAsset);
    if (!sound.IsNull()) queue.PostAttach(new AssetPlayerObject(nullptr, sound.Get(), 0, 1, std::nullopt));
}

void MarkGoonShot()
{
    ShootoutState& state = State();
    if (state.fCurrentGoon != 0) state.fGoonShot[state.fCurrentGoon - 1] = true;
    // All three flags are written, not just the one that changed, so the variables agree with the
    // state even when no goon is on screen.
    for (int32_t goon = 0; goon < kGoonCount; ++goon) WriteGoonFlag(goon, state.fGoonShot[goon]);
}

int32_t CurrentGoon() { return State().fCurrentGoon; }

void BeginOneShotRun() { State().fOneShot = {true, true, true}; }

// Reading the flag also clears it, so a caller must keep the answer; only BeginOneShotRun sets it
// again.
int32_t ConsumeOneShot(OneShotFlag flag)
{
    bool& value = State().fOneShot[static_cast<size_t>(flag)];
    const int32_t was = value ? 1 : 0;
    value = false;
    return was;
}
