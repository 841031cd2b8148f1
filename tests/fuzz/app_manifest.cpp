// A Steam library's manifests, their file names and Proton's environment as any bytes: a manifest
// read is one that reads back the same once written as Steam writes it, and every app id found is
// a number that stands where the name or the path holds one.
#include "platform/steam/pure/app_manifest.h"

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

namespace {
bool IsNumber(const Text& id) {
  if (id.empty() || id.length() > 10 || id.c_str()[0] == '0') return false;
  for (size_t i = 0; i < id.length(); ++i)
    if (id.c_str()[i] < '0' || id.c_str()[i] > '9') return false;
  return true;
}

std::string Quoted(const Text& text) {
  std::string quoted = "\"";
  for (size_t i = 0; i < text.length(); ++i) {
    const char c = text.c_str()[i];
    if (c == '\\' || c == '"') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

// Up to the first zero byte, as a name or an environment value is.
std::string AsName(const uint8_t* data, size_t size) {
  const void* zero = memchr(data, 0, size);
  const size_t length = zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - data) : size;
  return std::string(reinterpret_cast<const char*>(data), length);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  AppManifest manifest;
  if (ReadAppManifest(text, size, manifest)) {
    if (size > kMostAppManifestBytes || manifest.installDir.empty() ||
        strlen(manifest.installDir.c_str()) != manifest.installDir.length())
      abort();
    if (!manifest.appId.empty() && !IsNumber(manifest.appId)) abort();
    std::string written = "\"AppState\"\n{\n";
    if (!manifest.appId.empty()) written += "\t\"appid\"\t\t" + Quoted(manifest.appId) + "\n";
    written += "\t\"installdir\"\t\t" + Quoted(manifest.installDir) + "\n}\n";
    AppManifest again;
    if (!ReadAppManifest(written.data(), written.size(), again) ||
        strcmp(again.appId.c_str(), manifest.appId.c_str()) ||
        strcmp(again.installDir.c_str(), manifest.installDir.c_str()))
      abort();
  } else if (!manifest.appId.empty() || !manifest.installDir.empty()) {
    abort();
  }

  const std::string name = AsName(data, size);
  const Text fromName = AppIdOfManifestName(name.c_str());
  if (!fromName.empty() &&
      (!IsNumber(fromName) || name.size() != fromName.length() + strlen("appmanifest_.acf")))
    abort();
  const Text fromPath = AppIdOfCompatDataPath(name.c_str());
  if (!fromPath.empty()) {
    const size_t end = name.find_last_not_of("/\\");
    if (!IsNumber(fromPath) || end == std::string::npos || end + 1 < fromPath.length() ||
        name.compare(end + 1 - fromPath.length(), fromPath.length(), fromPath.c_str()))
      abort();
  }
  return 0;
}
