// The typed date line: its text, its object and its typing in the idle turn.
#include "screens/TypedDateLine.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <vector>

#include "collections/HandleTable.h"
#include "content/GameDatabase.h"
#include "content/KVAssetRef.h"
#include "content/KVVariable.h"
#include "core/LayoutConstants.h"
#include "media/AssetPlaying.h"
#include "platform/Timer.h"
#include "runtime/RuntimeContext.h"
#include "runtime/TimerHandOver.h"
#include "screens/ScreenEvent.h"

namespace {

// The language whose dates are written short.
constexpr int32_t kShortDateLanguage = 6;
constexpr int32_t kTypedFontSize = 12;
// The line's distance from the view band's left and bottom edges.
constexpr int32_t kTypedLineMargin = 15;

// What is being typed; one line at a time.
struct TypedLine {
    SafeString fFullText;
    int32_t fTypedLength = 0;
    Rect fTextBounds;
    int32_t fTarget = 0;
    std::unique_ptr<Timer> fTimer;
};

TypedLine& CurrentLine() {
    static TypedLine line;
    return line;
}

HandleTable<TypedLineText>& TypedLineTargets() {
    static HandleTable<TypedLineText> targets;
    return targets;
}

// Hands the events to the idle turn once milliseconds have passed; false when
// there is no hand-over or it is full (the events are then deleted). An
// object made for the events is the record's until they are appended, so a
// record never delivered (a game left, the program ended) takes it along.
bool ScheduleTypedLineEvents(std::vector<ScreenEvent*> events, uint32_t milliseconds,
                             RuntimeObject* made = nullptr) {
    auto record = std::make_unique<WaitRecord>();
    record->fEvents = std::move(events);
    if (made != nullptr) record->fMadeObjects.push_back(made);
    TimerHandOver* const handOver = CurrentRuntimeContext().fTimerHandOver;
    if (handOver == nullptr) return false;
    record->fObject = std::make_unique<Timer>(Milliseconds(milliseconds), false);
    Timer* const timer = record->fObject.get();
    if (handOver->AddWaitRecord(std::move(record)) == 0) return false;
    timer->Start();
    return true;
}

}  // namespace

TypedLineText::TypedLineText() : fHandle(TypedLineTargets().Add(this)) {}

TypedLineText::~TypedLineText() { TypedLineTargets().Remove(fHandle); }

Date TypedLineDate(int32_t day) {
    static constexpr std::array<int32_t, 8> kDays{29, 2, 3, 4, 5, 6, 7, 8};
    // Values above 10 count April's days from 12 on: 13 is 3 April.
    const int32_t index = std::clamp(day > 10 ? day - 11 : day, 0, static_cast<int32_t>(kDays.size()) - 1);
    return Date(1996, index == 0 ? 3 : 4, kDays[static_cast<size_t>(index)]);
}

SafeString TypedLineTime(int32_t time) {
    const int32_t clamped = std::clamp(time, 0, 2359);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", static_cast<int>(clamped / 100),
                  static_cast<int>(std::min(clamped % 100, 59)));
    return SafeString(text);
}

SafeString DateLineText(const String& placeText, int32_t day, int32_t time, int32_t withTime, int32_t language) {
    SafeString line(placeText);
    line.AppendText("\n");
    const Date date = TypedLineDate(day);
    line.Append(language == kShortDateLanguage ? date.ToText() : date.ToLongText());
    if (withTime == 1) {
        line.AppendText("\n");
        line.Append(TypedLineTime(time));
    }
    return line;
}

SafeString ComposeDateLine(int32_t placeAssetId, int32_t day, int32_t time, int32_t withTime) {
    SafeString place;
    const RuntimeContext& context = CurrentRuntimeContext();
    const ObjectRef<KVAssetRef> asset = FindContent<KVAssetRef>(placeAssetId);
    if (asset.Get() != nullptr && context.fMediaSettings != nullptr && context.fAssetPlayers != nullptr) {
        GetAssetText(place, *context.fMediaSettings, *context.fAssetPlayers, asset.Get(), 0);
    }
    return DateLineText(place, day, time, withTime, context.ContentLanguage());
}

void ShowTypedDateLine(int32_t placeAssetId, int32_t day, int32_t time, int32_t withTime) {
    auto* const object = new TypedLineText();
    Font font;
    font.SetKind(Font::kCourierNewKind, kTypedFontSize, false, false, 0);
    Color colour;
    object->Text().SetColor(Color::FromStandardIndex(colour, 0));
    const SafeString fullText = ComposeDateLine(placeAssetId, day, time, withTime);
    object->Text().SetTextAndFont(fullText, font);
    StartTypedLine(object, fullText);
}

void ShowTypedDateLineFor(int32_t placeAssetId, const KVVariable* day, const KVVariable* time, int32_t withTime) {
    ShowTypedDateLine(placeAssetId, day != nullptr ? day->GetInteger() : 0, time != nullptr ? time->GetInteger() : 0,
                      withTime);
}

void StartTypedLine(TypedLineText* object, const String& fullText) {
    TypedLine& line = CurrentLine();
    StopTypingTimer();
    line.fFullText = SafeString(fullText);
    line.fTextBounds = object->Text().Frame();
    object->SetTextPosition(Point(kLayoutInset.left + kTypedLineMargin,
                              kLayoutInset.bottom - line.fTextBounds.Height() - kTypedLineMargin));
    line.fTypedLength = 0;
    object->Text().SetText(SafeString(""));
    line.fTarget = object->Handle();
    line.fTimer = std::make_unique<Timer>(Milliseconds(kTypingIntervalMs), false);
    line.fTimer->SetCallback(&TypingTick);
    line.fTimer->SetUserData(line.fTarget);
    line.fTimer->Start();
    if (!ScheduleTypedLineEvents({new ActivationEvent(object)}, kTypedLineActivationMs, object)) {
        // Nothing would ever attach the object; the record took it along.
        StopTypingTimer();
        line.fTarget = 0;
    }
}

void AdvanceTypedLine(int32_t handle, EventQueue& /*queue*/) {
    TypedLine& line = CurrentLine();
    // A tick of a line that a newer one replaced types nothing.
    if (handle != line.fTarget) return;
    TypedLineText* const target = TypedLineTargets().Resolve(handle);
    if (target == nullptr) {
        StopTypingTimer();
        line.fTarget = 0;
        return;
    }
    const int32_t length = static_cast<int32_t>(line.fFullText.Length());
    if (line.fTypedLength >= length) return;
    line.fTypedLength = std::min(line.fTypedLength + kTypedCharactersPerTick, length);
    SafeString shown;
    shown.AppendCount(line.fFullText.Text(), static_cast<uint32_t>(line.fTypedLength));
    target->Text().SetText(shown);
    target->Text().SetBounds(line.fTextBounds);
    if (line.fTypedLength < length) {
        line.fTimer->Start();
        return;
    }
    StopTypingTimer();
    ScheduleTypedLineEvents({new CommandEvent(0, target), new DeactivationEvent(target)}, kTypedLineRemovalMs);
}

void StopTypingTimer() { CurrentLine().fTimer.reset(); }

TypedLineText* TypingTarget() { return TypedLineTargets().Resolve(CurrentLine().fTarget); }
