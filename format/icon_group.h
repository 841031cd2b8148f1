// The name of the icon group the release kit writes into a release and the program's window shows.
#pragma once

inline constexpr char kIconGroupName[] = "DEFAULT_ICON";
