#include "forum_address.h"
#include "patch/handlers.h"
#include "platform/platform.h"

// The translation group's forum, fixed when the program is built.
static const char ForumAddress[] = FORUM_ADDRESS_TEXT;

void HandleForumClicked() { OpenUrl(ForumAddress); }
