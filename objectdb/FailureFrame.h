#pragma once

#include <cstdint>
#include <exception>
#include <new>
#include <utility>

// Failures inside the object database travel as CNeoFailureError exceptions
// from the raiser to the innermost failure frame. A frame is a scoped object:
// while it lives, the raising operations throw; with no frame live they return
// to their caller and the caller goes on with what it has. Destructors of everything between the
// raiser and the frame run on the way, which is what the database's scoped
// save-and-restore guards rely on.
//
// Usage:
//   int32_t failed = CNeoFailure::Try([&] { ... });            // outermost entry point
//   int32_t failed = CNeoFailure::Guard([&] { ... }, [&] { undo(); });  // clean up, pass on
// Both answer 0 when the body finished. A FailureFrame made by hand must sit
// inside a try block that catches CNeoFailureError.

class FailureFrame;

// The thrown form of a failure. Code() is the signed 16-bit failure code;
// Value() is the resumption value, the code widened to 32 bits, or 1 when the
// code's low 16 bits are 0, so that it never reads as success.
class CNeoFailureError : public std::exception {
public:
    CNeoFailureError(int16_t code, const char* message, int32_t value) noexcept
        : fCode(code), fMessage(message), fValue(value) {}

    int16_t Code() const noexcept { return fCode; }
    const char* Message() const noexcept { return fMessage; }
    int32_t Value() const noexcept { return fValue; }
    const char* what() const noexcept override;

    int16_t fCode;
    const char* fMessage;  // static text owned by the raiser, or null
    int32_t fValue;
};

class CNeoFailure {
public:
    enum : int32_t {
        kMemoryExhausted = 12,
        kUnhandledType = 27502,
        kUnregisteredClass = 28532,
        kBadData = 28787,
        kNoSuchObject = 29798,
        kNoFormat = 65452,
    };

    // Links the frame in front of the innermost one; answers the frame.
    static FailureFrame* PushFrame(FailureFrame* frame);
    // Unlinks the innermost frame; answers it, or null when none is pushed.
    static FailureFrame* PopFrame();

    // Code 0 means nothing failed: no effect. Any other code (also one whose
    // low 16 bits are 0) fails when a frame is pushed; with none it returns.
    static void Fail(int32_t code);
    // Fails also with code 0 (resumption value 1). Answers 0 when no frame
    // is pushed; otherwise does not return.
    static int32_t FailWithMessage(int32_t code, const char* message);
    // Fails with code 12 for a null pointer when a frame is pushed.
    template <typename T>
    static T* FailIfNull(T* pointer) {
        if (pointer == nullptr) FailNull();
        return pointer;
    }
    // Raises the last failure again towards the next outer frame; answers
    // 0 when no frame is left to take it.
    static int32_t Reraise() { return FailWithMessage(sLastCode, sLastMessage); }

    static FailureFrame* Innermost() { return sInnermost; }
    static int16_t LastCode() { return sLastCode; }
    static const char* LastMessage() { return sLastMessage; }
    static uint8_t PropagateDefault() { return 1; }

    // Records a failure that arrived in another form (an allocation throwing
    // std::bad_alloc) as the last failure; answers its resumption value.
    static int32_t Record(int32_t code, const char* message);
    static int32_t Record(const CNeoFailureError& failure);

    // Runs body inside a frame. Answers 0 when it finished, otherwise the
    // failure's resumption value; nothing escapes but foreign exceptions.
    template <typename Body>
    static int32_t Try(Body&& body);

    // Runs body inside a frame; on a failure runs undo (with the frame already
    // gone) and passes the failure to the next outer frame. Answers 0 when the
    // body finished, or the resumption value when no outer frame took it.
    template <typename Body, typename Undo>
    static int32_t Guard(Body&& body, Undo&& undo);

private:
    static void FailNull();
    [[noreturn]] static void Throw(int32_t value);

    friend class FailureFrame;
    static FailureFrame* sInnermost;
    static int16_t sLastCode;
    static const char* sLastMessage;
};

// A failure frame: pushed by its constructor, unlinked by its destructor (or
// by an explicit CNeoFailure::PopFrame). Frames nest strictly.
class FailureFrame {
public:
    FailureFrame() { CNeoFailure::PushFrame(this); }
    ~FailureFrame();
    FailureFrame(const FailureFrame&) = delete;
    FailureFrame& operator=(const FailureFrame&) = delete;

    bool IsLinked() const { return fLinked; }

    uint8_t fPropagate = 0;
    FailureFrame* fNext = nullptr;
    bool fLinked = false;
};

template <typename Body>
int32_t CNeoFailure::Try(Body&& body) {
    try {
        FailureFrame frame;
        std::forward<Body>(body)();
        return 0;
    } catch (const CNeoFailureError& failure) {
        return failure.Value();
    } catch (const std::bad_alloc&) {
        return Record(kMemoryExhausted, nullptr);
    }
}

template <typename Body, typename Undo>
int32_t CNeoFailure::Guard(Body&& body, Undo&& undo) {
    int16_t code = 0;
    const char* message = nullptr;
    int32_t value = 0;
    try {
        FailureFrame frame;
        std::forward<Body>(body)();
        return 0;
    } catch (const CNeoFailureError& failure) {
        code = failure.Code();
        message = failure.Message();
        value = failure.Value();
    } catch (const std::bad_alloc&) {
        value = Record(kMemoryExhausted, nullptr);
        code = kMemoryExhausted;
    }
    std::forward<Undo>(undo)();
    // The undo may have handled failures of its own; pass on this one.
    FailWithMessage(code, message);
    return value;
}
