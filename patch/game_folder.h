#pragma once

// The file whose presence beside the program marks the game's folder.
inline constexpr char kGameFolderMarker[] = "extrans.dll";
