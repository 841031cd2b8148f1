// Lengths at a display scale: 96 dots per inch is 100 %. Kept free of Windows calls so it can be
// tested natively.
#pragma once

// A length of `from` dots per inch (96 unless said) at `dpi`, rounded as Windows rounds.
int ScaledForDpi(int value, unsigned dpi, unsigned from = 96);
