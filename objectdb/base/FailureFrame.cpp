/*
 * Raises, records and describes database failures. Each raise first records code, message and
 * place in static state, then throws an error built from that state. The linked list of frames
 * only tracks nesting; the C++ exception does the unwinding.
 */
#include "objectdb/base/FailureFrame.h"

#include <string>

FailureFrame* CNeoFailure::sInnermost = nullptr;
int16_t CNeoFailure::sLastCode = 0;
const char* CNeoFailure::sLastMessage = nullptr;
SourcePlace CNeoFailure::sLastWhere;

const char* CNeoFailureError::what() const noexcept {
    return fMessage != nullptr ? fMessage : "object database failure";
}

FailureFrame::~FailureFrame() {
    // Frames nest strictly, so a frame still linked at its end is innermost.
    if (fLinked && CNeoFailure::sInnermost == this) CNeoFailure::PopFrame();
}

FailureFrame* CNeoFailure::PushFrame(FailureFrame* frame) {
    frame->fPropagate = PropagateDefault();
    // The old innermost frame must be saved before sInnermost is replaced, or PopFrame could not
    // return to it.
    frame->fNext = sInnermost;
    frame->fLinked = true;
    sInnermost = frame;
    return frame;
}

FailureFrame* CNeoFailure::PopFrame() {
    FailureFrame* frame = sInnermost;
    if (frame == nullptr) return nullptr;
    sInnermost = frame->fNext;
    frame->fLinked = false;
    return frame;
}

int32_t CNeoFailure::Record(int32_t code, const char* message) {
    // The low 16 bits are kept as a signed number, so kNoFormat, 65452, is recorded as -84. Code
    // 0x10000 is recorded as 0, and the value answered is then 1.
    sLastCode = static_cast<int16_t>(static_cast<uint16_t>(code & 0xFFFF));
    sLastMessage = message;
    // Clearing the place keeps an earlier bad-data failure's location from being reported with
    // this one.
    sLastWhere = SourcePlace();
    return sLastCode != 0 ? sLastCode : 1;
}

int32_t CNeoFailure::Record(const CNeoFailureError& failure) {
    sLastCode = failure.Code();
    sLastMessage = failure.Message();
    sLastWhere = failure.Where();
    return failure.Value();
}

std::string CNeoFailure::Describe(const CNeoFailureError& failure) {
    const std::string text = failure.Message() != nullptr
                                 ? failure.Message()
                                 : "object database failure " + std::to_string(failure.Code());
    return text + DescribePlace(failure.Where());
}

std::string CNeoFailure::DescribePlace(const SourcePlace& where) {
    if (where.fLine == 0) return std::string();
    return " (bad data found at " + std::string(where.fFile) + ":" + std::to_string(where.fLine) + ")";
}

void CNeoFailure::Throw(int32_t value) {
    throw CNeoFailureError(sLastCode, sLastMessage, value, sLastWhere);
}

void CNeoFailure::Fail(int32_t code) {
    // The full 32 bits are tested, so 0x10000 still fails.
    if (code == 0) return;
    Throw(Record(code, nullptr));
}

void CNeoFailure::FailWithMessage(int32_t code, const char* message) { Throw(Record(code, message)); }

void CNeoFailure::FailBadData(SourcePlace where) { FailBadData(nullptr, where); }

void CNeoFailure::FailBadData(const char* message, SourcePlace where) {
    const int32_t value = Record(kBadData, message);
    // This must follow Record, which clears the place.
    if constexpr (kDebugBuild) sLastWhere = where;
    Throw(value);
}

void CNeoFailure::Reraise() {
    // Record clears the place, so it is saved first and put back before the throw.
    const SourcePlace where = sLastWhere;
    const int32_t value = Record(sLastCode, sLastMessage);
    sLastWhere = where;
    Throw(value);
}

void CNeoFailure::FailNull() { Throw(Record(kMemoryExhausted, nullptr)); }
