// Stand-ins for operations other parts of the program give; each does the
// least its callers here need.
#include "runtime/CaptionText.h"

void CaptionText::Cancel(EventQueue* /*queue*/) { fShowing = false; }
