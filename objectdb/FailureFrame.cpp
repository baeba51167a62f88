/*
 * Keeps the list of linked failure frames and turns a failure code into a thrown CNeoFailureError.
 * The raising calls check for a frame first; Record then stores code and message as the last
 * failure, and Throw builds the exception from these and the resumption value. With no frame they
 * return and leave the last failure unchanged.
 */
#include "objectdb/FailureFrame.h"

FailureFrame* CNeoFailure::sInnermost = nullptr;
int16_t CNeoFailure::sLastCode = 0;
const char* CNeoFailure::sLastMessage = nullptr;

const char* CNeoFailureError::what() const noexcept {
    return fMessage != nullptr ? fMessage : "object database failure";
}

FailureFrame::~FailureFrame() {
    // Frames nest strictly, so a frame still linked at its end is innermost.
    if (fLinked && CNeoFailure::sInnermost == this) CNeoFailure::PopFrame();
}

FailureFrame* CNeoFailure::PushFrame(FailureFrame* frame) {
    frame->fPropagate = PropagateDefault();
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
    // Keeps the low 16 bits as a signed number: 65452 is stored and answered as -84, while 65536
    // is stored as 0 and answered as 1.
    sLastCode = static_cast<int16_t>(static_cast<uint16_t>(code & 0xFFFF));
    sLastMessage = message;
    return sLastCode != 0 ? sLastCode : 1;
}

int32_t CNeoFailure::Record(const CNeoFailureError& failure) {
    sLastCode = failure.Code();
    sLastMessage = failure.Message();
    return failure.Value();
}

void CNeoFailure::Throw(int32_t value) {
    throw CNeoFailureError(sLastCode, sLastMessage, value);
}

void CNeoFailure::Fail(int32_t code) {
    if (code == 0 || sInnermost == nullptr) return;
    Throw(Record(code, nullptr));
}

int32_t CNeoFailure::FailWithMessage(int32_t code, const char* message) {
    if (sInnermost == nullptr) return 0;
    Throw(Record(code, message));
    return 0;
}

void CNeoFailure::FailNull() {
    if (sInnermost == nullptr) return;
    Throw(Record(kMemoryExhausted, nullptr));
}
