// The web browser the app opens the forum in. Wine hands a web address to the first Unix program
// that runs of those listed under HKCU\Software\Wine\WineBrowser "Browsers"; for a scenario that
// list is our stand-in alone (tests/e2e/browser-stand-in), which notes each address it gets.
// run-scenario names the stand-in and its log in the environment.
#pragma once

#include <string>
#include <vector>

// Puts the stand-in in place of the browsers, keeping the list it replaces.
bool UseBrowserStandIn();
// Puts the replaced list back; nothing when the stand-in was not used.
void RestoreBrowsers();
// The addresses the stand-in was asked to open so far, in order.
std::vector<std::string> AddressesOpened();
