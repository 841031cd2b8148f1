/* A stand-in for osslsigncode under Wine, where the real one is not installed. It takes its
   arguments as osslsigncode does, in the ANSI code page, opens each file they name, refuses to
   write over a file as osslsigncode does, and copies the input to the output unchanged. */
#include <stdio.h>
#include <string.h>

static int Fail(const char* what, const char* name) {
  fprintf(stderr, "osslsigncode stand-in: %s %s\n", what, name);
  return 1;
}

int main(int count, char** arguments) {
  const char* in = NULL;
  const char* out = NULL;
  for (int i = 1; i + 1 < count; ++i) {
    const char* option = arguments[i];
    const char* value = arguments[i + 1];
    if (strcmp(option, "-pkcs12") == 0 || strcmp(option, "-readpass") == 0) {
      FILE* file = fopen(value, "rb");
      if (!file) return Fail("cannot open", value);
      fclose(file);
    }
    if (strcmp(option, "-in") == 0) in = value;
    if (strcmp(option, "-out") == 0) out = value;
  }
  if (!in || !out) return Fail("needs -in and -out", "");
  FILE* existing = fopen(out, "rb");
  if (existing) {
    fclose(existing);
    return Fail("will not write over", out);
  }
  FILE* from = fopen(in, "rb");
  if (!from) return Fail("cannot open", in);
  FILE* to = fopen(out, "wb");
  if (!to) return Fail("cannot write", out);
  char buffer[65536];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, from)) > 0) {
    if (fwrite(buffer, 1, got, to) != got) return Fail("cannot write", out);
  }
  fclose(from);
  return fclose(to) == 0 ? 0 : Fail("cannot write", out);
}
