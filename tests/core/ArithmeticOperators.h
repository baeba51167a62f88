#pragma once

// Applies a binary operator named by its character three ways, so one table of
// cases checks a value type's new-value, in-place and native-operand forms.

template <typename Value>
Value Apply(Value a, char op, Value b) {
    switch (op) {
        case '+': return a + b;
        case '-': return a - b;
        case '*': return a * b;
        case '/': return a / b;
        case '%': return a % b;
        case '&': return a & b;
        case '|': return a | b;
        case '^': return a ^ b;
    }
    return Value();
}

template <typename Value>
Value& ApplyInPlace(Value& a, char op, const Value& b) {
    switch (op) {
        case '+': return a += b;
        case '-': return a -= b;
        case '*': return a *= b;
        case '/': return a /= b;
        case '%': return a %= b;
        case '&': return a &= b;
        case '|': return a |= b;
        case '^': return a ^= b;
    }
    return a;
}

template <typename Value, typename Native>
Value ApplyNative(Value a, char op, Native b) {
    switch (op) {
        case '+': return a + b;
        case '-': return a - b;
        case '*': return a * b;
        case '/': return a / b;
        case '%': return a % b;
        case '&': return a & b;
        case '|': return a | b;
        case '^': return a ^ b;
    }
    return Value();
}
