// The driver's side of the probe: where it writes, its event lines and its answers.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <vector>

using Fields = std::map<std::string, std::string>;

// Names the probe's file for the processes the driver starts from now on, and empties it.
void UseProbeFile(const std::string& path);
// What the probe plays around the app's file operations from the next one on: security software
// that refuses to let the file `name` be read back, or removes it as it is read; a folder only an
// administrator may change; the app ending just before it first changes `name`; or nothing,
// letting every file be; or a slow disk. True once the probe will find it so.
bool SecuritySoftwareRefuses(const std::string& name);
bool SecuritySoftwareRemoves(const std::string& name);
bool FolderNeedsAdministrator();
bool AppEndsBeforeChanging(const std::string& name);
bool DiskIsSlow();
bool SurroundingsLetFilesBe();
// The classes of the top-level windows the app has shown so far, in order, and each event.
std::vector<Fields> ShownEvents();
std::vector<std::string> ShownClasses();
// The probe's events that start with `word`, in order.
std::vector<Fields> ProbeEvents(const std::string& word);
// How many times the main window has finished handling a command from control `id`.
int HandledCommands(int id);
// What the probe inside the app reads about `window`; empty when it does not answer in time.
Fields DescribeInApp(HWND window);
// A field, or "(missing)".
std::string FieldOf(const Fields& fields, const std::string& key);
