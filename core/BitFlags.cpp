/*
 * Arithmetic and range tests on one unsigned 32-bit word. Add, Sum and Increment wrap at the top,
 * while the subtracting operations stop at 0, so a count never falls below zero into huge values.
 */
#include "core/BitFlags.h"

BitFlags& BitFlags::Assign(const BitFlags& other) {
    if (this != &other) fValue = other.fValue;
    return *this;
}

BitFlags& BitFlags::SetRaw(uint32_t value) {
    fValue = value;
    return *this;
}

BitFlags BitFlags::Distance(const BitFlags& a, const BitFlags& b) {
    // Subtracting the smaller from the larger avoids unsigned wrap: 3 and 5 give 2 in either
    // order.
    return BitFlags(a.fValue > b.fValue ? a.fValue - b.fValue : b.fValue - a.fValue);
}

BitFlags BitFlags::Sum(const BitFlags& a, const BitFlags& b) { return BitFlags(a.fValue + b.fValue); }

BitFlags& BitFlags::Add(const BitFlags& b) {
    fValue += b.fValue;
    return *this;
}

BitFlags& BitFlags::SubtractClamped(const BitFlags& b) {
    fValue = b.fValue > fValue ? 0 : fValue - b.fValue;
    return *this;
}

BitFlags& BitFlags::Increment() {
    ++fValue;
    return *this;
}

BitFlags& BitFlags::Decrement() {
    if (fValue != 0) --fValue;
    return *this;
}

BitFlags BitFlags::operator++(int) {
    const BitFlags old(*this);
    Increment();
    return old;
}

BitFlags BitFlags::operator--(int) {
    const BitFlags old(*this);
    Decrement();
    return old;
}

BitFlags& BitFlags::SetPredecessor(const BitFlags& b) { return SetRaw(b.fValue == 0 ? 0 : b.fValue - 1); }

// Without the test, none plus 1 would wrap to 0 and look like a real number.
BitFlags& BitFlags::SetSuccessor(const BitFlags& b) { return SetRaw(b.fValue == kNone ? kNone : b.fValue + 1); }

bool BitFlags::Between(const BitFlags& a, const BitFlags& b) const {
    // The bounds may come in either order: 6 lies between 9 and 4, and both ends count as inside.
    const uint32_t low = a.fValue < b.fValue ? a.fValue : b.fValue;
    const uint32_t high = a.fValue < b.fValue ? b.fValue : a.fValue;
    return low <= fValue && fValue <= high;
}
