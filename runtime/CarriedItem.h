#pragma once

// The item the player carries in the hand: the object it was picked up from,
// the value it stands for and whether it was dragged since.

#include <cstdint>

#include "runtime/RuntimeObject.h"

class CarriedItem : public RuntimeObject {
public:
    CarriedItem(RuntimeObject* source, int32_t itemValue) : fSource(source), fItemValue(itemValue) {}
    ~CarriedItem() override = default;

    int32_t GetKind() const override { return kCarriedItemKind; }

    RuntimeObject* SourceObject() const { return fSource; }
    int32_t ItemValue() const { return fItemValue; }
    void SetMoved() { fMoved = 1; }
    bool WasMoved() const { return fMoved != 0; }

private:
    RuntimeObject* fSource;
    int32_t fItemValue;
    int32_t fMoved = 0;
};
