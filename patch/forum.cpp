#include "patch/handlers.h"
#include "payloads/release.h"
#include "platform/platform.h"

// The translation group's forum, as the release names it (checked to be a plain web address when
// the release was made).
void HandleForumClicked() { OpenUrl(CurrentRelease().forum); }
