#pragma once

// Puts a variable back to the value it had when the scope began, also when an
// exception leaves the scope. The object database switches its globals this way.
template <typename T>
class SavedValue {
public:
    explicit SavedValue(T* variable) : fVariable(variable), fSaved(variable != nullptr ? *variable : T()) {}
    // Saves the variable's value and stores value in it.
    SavedValue(T* variable, T value) : SavedValue(variable) {
        if (fVariable != nullptr) *fVariable = value;
    }
    SavedValue(const SavedValue&) = delete;
    SavedValue& operator=(const SavedValue&) = delete;
    ~SavedValue() { Restore(); }

    // Writes the saved value back; the scope's end does it again.
    void Restore() {
        if (fVariable != nullptr) *fVariable = fSaved;
    }

    T* fVariable;
    T fSaved;
};
