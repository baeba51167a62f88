#include "platform/Settings.h"

#include "platform/ApplicationBase.h"

namespace {

SafeString ApplicationName() {
    const ApplicationBase* application = GetApplication();
    return application != nullptr ? application->Name() : SafeString("");
}

}  // namespace

Settings::Settings(const String& product, const String& publisher) : fPublisher(""), fProduct("") {
    SetProduct(product);
    SetPublisher(publisher);
}

void Settings::SetPublisher(const String& name) { fPublisher = name.IsEmpty() ? String(kDefaultPublisher) : name; }

void Settings::SetProduct(const String& name) {
    if (name.IsEmpty()) {
        ResetProduct();
    } else {
        fProduct = name;
    }
}

void Settings::ResetProduct() { fProduct = ApplicationName(); }

bool Settings::Equals(const Settings& other) const {
    return fPublisher == other.fPublisher && fProduct == other.fProduct;
}
