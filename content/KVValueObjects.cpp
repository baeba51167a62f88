#include "content/KVValueObjects.h"

const RecordShape& KVBlob::Record() {
    static constexpr RecordDescription<KVBlob, 1> kRecord{{
        Blob<&KVBlob::fBody>("fBody", 101),
    }};
    return kRecord;
}

KVBlob::KVBlob(const void* bytes, uint32_t count) : fBody(this) { fBody.SetData(bytes, count); }

const RecordShape& KVString::Record() {
    static constexpr RecordDescription<KVString, 1> kRecord{{
        ::Text<&KVString::fText>("fText", 101),
    }};
    return kRecord;
}

KVString::KVString(const String& text) : fText(text) {}

KVString::KVString(const char* text) : fText(text) {}

void KVString::SetText(const String& text) {
    fText.Assign(text);
    ApplyStateEvent(kEventModified);
}

void KVString::SetText(const char* text) {
    fText.Assign(text);
    ApplyStateEvent(kEventModified);
}

String& KVString::TextForEdit() {
    ApplyStateEvent(kEventModified);
    return fText;
}
