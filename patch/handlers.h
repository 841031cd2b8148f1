// Event handlers of the main window and its buttons.
#pragma once

void HandleWindowCreated();
void HandleInstallClicked();
void HandleUninstallClicked();
void HandleForumClicked();
