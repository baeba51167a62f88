// The positional sound of asset players: volume by distance, scaled by the
// player's volume for the sound's kind, and balance by the angle between the
// listener's facing and the sound.
#include "runtime/PositionalSound.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "content/AssetFormat.h"
#include "content/KVViewPoint.h"
#include "core/SoundBalance.h"
#include "core/SoundVolume.h"
#include "media/DisplayElement.h"
#include "runtime/AssetPlayerObject.h"
#include "runtime/ClipObject.h"
#include "runtime/Kind4Object.h"
#include "runtime/Preferences.h"
#include "runtime/RuntimeContext.h"
#include "runtime/RuntimeObjectTable.h"
#include "screens/ScreenManager.h"

namespace {

// Volume by distance: the first row whose limit the distance does not pass.
// Nearer than 3 is full volume; beyond 21 the sound stays faintly audible.
struct DistanceStep {
    double fUpTo;
    int32_t fVolume;
};
constexpr double kFullVolumeBelow = 3.0;
constexpr int32_t kFarVolume = 5;
constexpr std::array<DistanceStep, 17> kDistanceSteps{{{5, 90},
                                                       {6, 85},
                                                       {7, 80},
                                                       {8, 75},
                                                       {9, 70},
                                                       {10, 65},
                                                       {11, 60},
                                                       {12, 55},
                                                       {13, 50},
                                                       {14, 45},
                                                       {15, 40},
                                                       {16, 35},
                                                       {17, 30},
                                                       {18, 25},
                                                       {19, 20},
                                                       {20, 15},
                                                       {21, 10}}};
// A sound this quiet or quieter keeps the balance it had.
constexpr int32_t kQuietVolume = 10;
// How far to the side the balance goes at most.
constexpr double kBalanceReach = 0.85;

// The directions NeighbourViewPoint takes for the forward, left and right
// neighbours.
constexpr int32_t kLeftNeighbour = 1;
constexpr int32_t kRightNeighbour = 2;
constexpr int32_t kForwardNeighbour = 3;

// The volume scaled by the player's volume for the format's kind of sound;
// formats of no such kind keep it.
int32_t ScaledByPreference(int32_t volume, uint32_t format, const Preferences& preferences)
{
    SoundVolume level;
    switch (format) {
    case AssetFormat::kQuickTimeAudio: level = preferences.EffectVolume(); break;
    case AssetFormat::kQuickTimeMusic: level = preferences.MusicVolume(); break;
    case AssetFormat::kQuickTimeDialog: level = preferences.DialogVolume(); break;
    default: return volume;
    }
    return static_cast<int32_t>(volume * (level.Level() * 0.01));
}

// The facing from the first neighbour of the view that gives one: straight
// towards the forward neighbour, or across the line to a side neighbour.
void UpdateFacing(const Kind4Object& view, const Point& listener)
{
    Point& facing = PositionalFacing();
    if (const KVViewPoint* ahead = ScreenManager::NeighbourViewPoint(view, kForwardNeighbour)) {
        const Point place = ahead->GetPosition();
        facing = Point(place.x - listener.x, place.y - listener.y);
    } else if (const KVViewPoint* left = ScreenManager::NeighbourViewPoint(view, kLeftNeighbour)) {
        const Point place = left->GetPosition();
        const Point across(listener.x - place.x, listener.y - place.y);
        facing = Point(-across.y, across.x);
    } else if (const KVViewPoint* right = ScreenManager::NeighbourViewPoint(view, kRightNeighbour)) {
        const Point place = right->GetPosition();
        const Point across(place.x - listener.x, place.y - listener.y);
        facing = Point(-across.y, across.x);
    }
}

}  // namespace

int32_t PositionalVolume(double distance)
{
    if (distance < kFullVolumeBelow) return SoundVolume::kMax;
    for (const DistanceStep& step : kDistanceSteps) {
        if (distance <= step.fUpTo) return step.fVolume;
    }
    return kFarVolume;
}

Point& PositionalFacing()
{
    static Point facing;
    return facing;
}

int32_t PositionalSide(const Point& facing, const Point& offset)
{
    const double dh = offset.x;
    const double dv = offset.y;
    const double fh = facing.x;
    const double fv = facing.y;
    const double cosine = (fh * dh + fv * dv) / (std::hypot(dh, dv) * std::hypot(fh, fv));
    const double theta = std::acos(std::clamp(cosine, -1.0, 1.0));
    double a = theta * (2.0 / std::numbers::pi);
    if (a > 1.0) a = 2.0 - a;
    auto side = static_cast<int32_t>(a * 100.0);
    if (fh * dv - dh * fv > 0) side = -side;
    return side;
}

void ApplyPositionalSound(AssetPlayerObject* player, DisplayElement* element, int32_t force)
{
    const ClipObject* const media = player != nullptr ? player->Media() : nullptr;
    if (media == nullptr) return;
    ApplyPositionalSoundAt(player->ScenePosition(), media->Format(), element, force);
}

void ApplyPositionalSoundAt(const Point& position, uint32_t format, DisplayElement* element, int32_t force)
{
    const RuntimeContext& context = CurrentRuntimeContext();
    if (element == nullptr) return;
    if (context.fPreferences == nullptr || !context.fPreferences->ThreeDSoundOn()) return;
    RuntimeObjectTable* const table = context.fRuntimeObjects;
    RuntimeObject* const viewPoint = table != nullptr ? table->FirstOfKind(kViewPointKind) : nullptr;
    const auto* const place = viewPoint != nullptr ? dynamic_cast<const KVViewPoint*>(viewPoint->GetDefinition()) : nullptr;
    const auto* const view = table != nullptr ? dynamic_cast<const Kind4Object*>(table->FirstOfKind(kViewKind)) : nullptr;
    if (place == nullptr || view == nullptr) {
        if (force == 1) element->SetVolume(SoundVolume(0));
        return;
    }
    const Point listener = place->GetPosition();
    const Point offset(position.x - listener.x, position.y - listener.y);
    const double distance = std::sqrt(static_cast<double>(offset.x) * offset.x + static_cast<double>(offset.y) * offset.y);
    const int32_t volume = ScaledByPreference(PositionalVolume(distance), format, *context.fPreferences);
    element->SetVolume(SoundVolume(volume));
    if (volume <= kQuietVolume) return;
    UpdateFacing(*view, listener);
    const Point facing = PositionalFacing();
    if ((facing.x == 0 && facing.y == 0) || (offset.x == 0 && offset.y == 0)) return;
    const int32_t side = PositionalSide(facing, offset);
    element->SetSoundBalance(SoundBalance(static_cast<int32_t>(side * kBalanceReach)));
}
