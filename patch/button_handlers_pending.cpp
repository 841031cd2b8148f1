// The buttons' work arrives with the payloads; until then a click does nothing.
#include "patch/handlers.h"

void HandleInstallClicked() {}
void HandleUninstallClicked() {}
void HandleForumClicked() {}
