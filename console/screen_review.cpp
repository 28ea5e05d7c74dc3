// The screen review mode is not built yet: ScreenReview notes the request in
// the trace and returns at once, leaving the screen and the cursor as they
// were, so that the line editor's key for it is harmless until it lands.
#include "console/screen_review.h"

#include "platform/trace.h"

void ScreenReview() {
  platform::Trace("screen-review");
}
