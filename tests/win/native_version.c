// A version.dll of a game's own, as a translation's loader is, that says it is not Wine's.
__declspec(dllexport) int NativeVersionStandIn(void) { return 1; }
