// The program's texts are UTF-8; Windows' wide functions take UTF-16.
#pragma once

#include <stddef.h>

#include "platform/text/pure/owned_string.h"

WideText Widen(const char* utf8);
Text Narrow(const wchar_t* wide, size_t length);
