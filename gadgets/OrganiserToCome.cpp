// The organiser's notepad and search-terminal operations that the address
// view forwards to, until those screens are built: each does nothing.
#include "gadgets/NotePad.h"
#include "gadgets/TextEntryForm.h"

void NotePad::ForwardDayMessages(const std::vector<int32_t>&, EventQueue*) {}

void NotePad::ShowSelectionText(int32_t, EventQueue*) {}

void TextEntryForm::AttachRecordAssets(const std::vector<int32_t>&, EventQueue*) {}
