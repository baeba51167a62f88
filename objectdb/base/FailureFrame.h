#pragma once

#include <cstdint>
#include <exception>
#include <new>
#include <string>
#include <utility>

#include "core/DebugCheck.h"

// Failures inside the object database travel as CNeoFailureError exceptions
// from the raiser to the innermost failure frame. A raise never returns: code
// after it does not run, whether a frame is live or not, so no caller goes on
// with half a result. Every entry point into the database runs under a frame
// (CNeoFailure::Try) or catches CNeoFailureError itself; a failure nothing
// catches ends the program like any uncaught exception. Destructors of
// everything between the raiser and the frame run on the way, which is what
// the database's scoped save-and-restore guards rely on.
//
// Usage:
//   int32_t failed = CNeoFailure::Try([&] { ... });             // outermost entry point
//   CNeoFailure::Guard([&] { ... }, [&] { undo(); });           // clean up, pass on
// Try answers 0 when the body finished. A FailureFrame made by hand must sit
// inside a try block that catches CNeoFailureError.
//
// Bad bytes from a file fail with CNeoFailure::FailBadData(), which in debug
// builds keeps the source place of the check that found them.

class FailureFrame;

// The thrown form of a failure. Code() is the signed 16-bit failure code;
// Value() is the resumption value, the code widened to 32 bits, or 1 when the
// code's low 16 bits are 0, so that it never reads as success.
class CNeoFailureError : public std::exception {
public:
    CNeoFailureError(int16_t code, const char* message, int32_t value,
                     SourcePlace where = SourcePlace()) noexcept
        : fCode(code), fMessage(message), fValue(value), fWhere(where) {}

    int16_t Code() const noexcept { return fCode; }
    const char* Message() const noexcept { return fMessage; }
    int32_t Value() const noexcept { return fValue; }
    // Where bad data was found (debug builds); line 0 otherwise.
    const SourcePlace& Where() const noexcept { return fWhere; }
    const char* what() const noexcept override;

    int16_t fCode;
    const char* fMessage;  // static text owned by the raiser, or null
    int32_t fValue;
    SourcePlace fWhere;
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
    // low 16 bits are 0) fails and does not return.
    static void Fail(int32_t code);
    // Fails, also with code 0 (resumption value 1).
    [[noreturn]] static void FailWithMessage(int32_t code, const char* message);
    // Fails with the bad-data code: bytes read from a file are not in the
    // form they must have. Debug builds keep where the check was.
    [[noreturn]] static void FailBadData(SourcePlace where = SourcePlace::Here());
    // The same, with a message that says what is wrong with the bytes: static
    // text, or text the raiser keeps until the next failure.
    [[noreturn]] static void FailBadData(const char* message, SourcePlace where = SourcePlace::Here());
    // Answers the pointer; fails with code 12 when it is null, so the answer
    // is never null.
    template <typename T>
    static T* FailIfNull(T* pointer) {
        if (pointer == nullptr) FailNull();
        return pointer;
    }
    // Raises the last failure again towards the next outer frame, with the
    // place its bad data was found.
    [[noreturn]] static void Reraise();

    static FailureFrame* Innermost() { return sInnermost; }
    static int16_t LastCode() { return sLastCode; }
    static const char* LastMessage() { return sLastMessage; }
    // Where the last failure's bad data was found (debug builds); line 0 when
    // it was not bad data or the build keeps no locations.
    static const SourcePlace& LastWhere() { return sLastWhere; }
    static uint8_t PropagateDefault() { return 1; }

    // Records a failure that arrived in another form (an allocation throwing
    // std::bad_alloc) as the last failure; answers its resumption value.
    static int32_t Record(int32_t code, const char* message);
    static int32_t Record(const CNeoFailureError& failure);
    // Text for a report: the message, or the code; with the place bad data
    // was found when the failure kept one.
    static std::string Describe(const CNeoFailureError& failure);
    // " (bad data found at FILE:LINE)" for a kept place, else empty.
    static std::string DescribePlace(const SourcePlace& where);

    // Runs body inside a frame. Answers 0 when it finished, otherwise the
    // failure's resumption value; nothing escapes but foreign exceptions.
    // After a failure the failure state describes the one it caught, also
    // when destructors on the way handled failures of their own.
    template <typename Body>
    static int32_t Try(Body&& body);

    // Runs body inside a frame; on a failure runs undo (with the frame already
    // gone) and raises the same failure again. Returns only when the body
    // finished.
    template <typename Body, typename Undo>
    static void Guard(Body&& body, Undo&& undo);

private:
    [[noreturn]] static void FailNull();
    [[noreturn]] static void Throw(int32_t value);

    friend class FailureFrame;
    static FailureFrame* sInnermost;
    static int16_t sLastCode;
    static const char* sLastMessage;
    static SourcePlace sLastWhere;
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
        return Record(failure);
    } catch (const std::bad_alloc&) {
        return Record(kMemoryExhausted, nullptr);
    }
}

template <typename Body, typename Undo>
void CNeoFailure::Guard(Body&& body, Undo&& undo) {
    CNeoFailureError failed(0, nullptr, 0);
    try {
        FailureFrame frame;
        std::forward<Body>(body)();
        return;
    } catch (const CNeoFailureError& failure) {
        failed = failure;
    } catch (const std::bad_alloc&) {
        failed = CNeoFailureError(kMemoryExhausted, nullptr, Record(kMemoryExhausted, nullptr));
    }
    std::forward<Undo>(undo)();
    // The undo may have handled failures of its own; pass on this one.
    Record(failed);
    throw failed;
}
