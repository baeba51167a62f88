#pragma once

// The runtime object of an evidence icon (kind 18). Mode 0 is an icon the
// enable action made, shown in the evidence strip; mode 1 is the icon of the
// evidence kit's detail view, whose click closes the detail and brings the
// inventory's items back. Also the detail's open flag and the point where
// the icons of mode 1 line up.
// (1) With the detail open, an icon of mode 1 ignores every command event
//     but code 0.

#include <cstdint>

#include "core/Rect.h"
#include "runtime/IconObject.h"

class KVEvidenceIcon;

class EvidenceIconObject : public IconObject {
public:
    EvidenceIconObject(KVEvidenceIcon* definition, int32_t mode);
    ~EvidenceIconObject() override = default;

    int32_t GetKind() const override { return kEvidenceIconKind; }
    void OnMouseClick(ScreenEvent& event, EventQueue& queue) override;
    // The icon's own steps, then the screen shows or hides it by the code.
    void OnCommand(ScreenEvent& event, EventQueue& queue) override;
    // The evidence kit's list (kind 19) in mode 1; null in mode 0.
    RuntimeObject* GetContainer() override;
    // In mode 1 the icons line up from the detail point.
    std::optional<Point> StripOrigin() const override;
    int32_t HitMode() const override { return fMode; }
    int32_t ItemMode() const override { return fMode; }

    KVEvidenceIcon* Definition() const;
    int32_t GetMode() const { return fMode; }

private:
    int32_t fMode;
};

// Posts a command event carrying the value for every live evidence icon of
// the mode.
void ShowEvidenceIcons(int32_t value, int32_t mode, EventQueue& queue);

void SetEvidenceDetailOpen(int32_t flag);
bool IsEvidenceDetailOpen();
// Keeps the point where the icons of mode 1 line up and answers it.
Point SetEvidenceDetailPoint(const Point& point);
Point EvidenceDetailPoint();
