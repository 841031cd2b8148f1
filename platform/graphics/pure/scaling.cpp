#include "platform/graphics/pure/scaling.h"

int ScaledForDpi(int value, unsigned dpi, unsigned from) {
  if (from == 0) return value;
  // As Windows' MulDiv: to the nearest, halves away from zero.
  const long long product = static_cast<long long>(value) * dpi;
  const long long half = from / 2;
  return static_cast<int>((product >= 0 ? product + half : product - half) /
                          static_cast<long long>(from));
}
