#pragma once

// The code of the quit request that ended RunMessageLoop.
int QuitCode();
