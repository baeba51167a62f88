#pragma once

// Settings kept under "Software", the publisher's key and the product's key.
// Only the two key names exist so far; reading and writing values come later.

#include "core/String.h"

class Settings {
public:
    static constexpr const char* kDefaultPublisher = "Vantrell";

    // An empty product stands for the application's name, an empty publisher
    // for the default publisher.
    Settings(const String& product, const String& publisher);
    Settings(const Settings& other) = default;
    Settings& operator=(const Settings& other) = default;
    virtual ~Settings() = default;

    String Publisher() const { return fPublisher; }
    void SetPublisher(const String& name);
    String Product() const { return fProduct; }
    void SetProduct(const String& name);
    void ResetProduct();
    bool Equals(const Settings& other) const;

private:
    SafeString fPublisher;
    SafeString fProduct;
};
