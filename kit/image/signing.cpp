#include "image/signing.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "base/file_bytes.h"

#ifdef _WIN32
#include <windows.h>
// After windows.h, which they need.
#include <wincrypt.h>
#else
#include <fcntl.h>
#include <openssl/err.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/x509.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;
#endif

namespace fs = std::filesystem;

namespace {
const char kNotPkcs12[] = "signing.pkcs12: is not a PKCS#12 file";
const char kWrongPassword[] = "signing.password_file: the password does not open signing.pkcs12";
const char kNoCertificate[] = "signing.pkcs12: holds no certificate with its private key";

// The first line, without its line break or a byte order mark an editor may have put first.
std::string FirstLine(const ByteVector& bytes) {
  std::string text(bytes.begin(), bytes.end());
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  text.erase(std::min(text.find('\n'), text.size()));
  if (!text.empty() && text.back() == '\r') text.pop_back();
  return text;
}

// A folder of our own beside the release, where osslsigncode works: on its copy of the key, the
// password, a link to the release and its messages, by names of its own; removed with what it
// holds. On Windows osslsigncode takes its arguments in the ANSI code page, which may have no
// characters for the folders' names: here it is only given these names, relative to the folder.
class PrivateFolder {
 public:
  explicit PrivateFolder(fs::path beside) {
#ifdef _WIN32
    // A program's current folder must be shorter than MAX_PATH less a file name of 8.3.
    if (beside.wstring().size() + 30 >= MAX_PATH - 12) beside = fs::temp_directory_path();
    for (unsigned n = 0; path_.empty() && n < 1000; ++n) {
      const fs::path candidate =
          beside /
          (".release-signing-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(n));
      std::error_code error;
      if (fs::create_directory(candidate, error)) path_ = candidate;
    }
#else
    std::string pattern = (beside / ".release-signing-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;  // readable by us alone
#endif
  }
  ~PrivateFolder() {
    std::error_code error;
    if (!path_.empty()) fs::remove_all(path_, error);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

bool WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary);
  return static_cast<bool>(file << bytes) && static_cast<bool>(file.flush());
}

// osslsigncode's messages as one line.
std::string OneLine(const ByteVector& output) {
  std::string line, piece;
  for (char c : std::string(output.begin(), output.end()) + "\n") {
    if (c != '\n' && c != '\r') {
      piece += c;
    } else if (!piece.empty()) {
      line += (line.empty() ? "" : "; ") + piece;
      piece.clear();
    }
  }
  return line.empty() ? "no message" : line;
}

#ifdef _WIN32
std::wstring Widen(const std::string& text) {
  if (text.empty()) return L"";
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
  std::wstring wide(size, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), wide.data(), size);
  return wide;
}

// Opens the PKCS#12 file as osslsigncode will; its certificate's notBefore in Unix time.
std::string OpenPkcs12(const ByteVector& bytes, const std::string& password,
                       std::int64_t* notBefore) {
  CRYPT_DATA_BLOB blob{static_cast<DWORD>(bytes.size()), const_cast<BYTE*>(bytes.data())};
  if (!PFXIsPFXBlob(&blob)) return kNotPkcs12;
  const std::wstring wide = Widen(password);
  // Held in memory only, not added to the user's keys.
  HCERTSTORE store = PFXImportCertStore(&blob, wide.c_str(), PKCS12_NO_PERSIST_KEY);
  const DWORD error = store ? 0 : GetLastError();
  // An empty password is stored either as an empty string or as none at all.
  if (!store && password.empty()) store = PFXImportCertStore(&blob, nullptr, PKCS12_NO_PERSIST_KEY);
  if (!store) {
    if (error == ERROR_INVALID_PASSWORD) return kWrongPassword;
    char fault[128];
    std::snprintf(fault, sizeof fault,
                  "signing.pkcs12: Windows cannot open it with the password of "
                  "signing.password_file (error 0x%08lx)",
                  static_cast<unsigned long>(error));
    return fault;
  }
  // The certificate that has the key, as osslsigncode picks it.
  PCCERT_CONTEXT chosen = nullptr;
  for (PCCERT_CONTEXT certificate = nullptr;
       (certificate = CertEnumCertificatesInStore(store, certificate));) {
    for (DWORD property :
         {CERT_KEY_PROV_INFO_PROP_ID, CERT_KEY_CONTEXT_PROP_ID, CERT_NCRYPT_KEY_HANDLE_PROP_ID}) {
      DWORD size = 0;
      if (!chosen && CertGetCertificateContextProperty(certificate, property, nullptr, &size)) {
        chosen = CertDuplicateCertificateContext(certificate);
      }
    }
  }
  if (chosen) {
    const FILETIME& time = chosen->pCertInfo->NotBefore;
    const std::int64_t ticks = std::int64_t{time.dwHighDateTime} << 32 | time.dwLowDateTime;
    *notBefore = (ticks - 116444736000000000) / 10000000;  // 100 ns since 1601 to s since 1970
    CertFreeCertificateContext(chosen);
  }
  CertCloseStore(store, 0);
  return chosen ? "" : kNoCertificate;
}

// Runs the program with its messages in `log`: its exit code, or a fault when it cannot start.
std::string Run(const std::vector<std::string>& arguments, const fs::path& folder,
                const fs::path& log, int* exitCode) {
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  HANDLE output = CreateFileW(log.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (output == INVALID_HANDLE_VALUE) return "signing: cannot write in the temporary folder";
  HANDLE input = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                             OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = output;
  startup.hStdError = output;
  PROCESS_INFORMATION process{};
  std::wstring commandLine = Widen(WindowsCommandLine(arguments));
  // No console: its messages go to the log alone, and no console host outlives it holding the
  // log open.
  const bool started =
      CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, DETACHED_PROCESS, nullptr,
                     folder.wstring().c_str(), &startup, &process);
  const DWORD error = GetLastError();
  CloseHandle(output);
  if (input != INVALID_HANDLE_VALUE) CloseHandle(input);
  if (!started) {
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
      return "signing: osslsigncode is not installed (put osslsigncode.exe on the PATH)";
    }
    return "signing: osslsigncode cannot be started (error " + std::to_string(error) + ")";
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 1;
  GetExitCodeProcess(process.hProcess, &code);
  *exitCode = static_cast<int>(code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return "";
}

#else
// Opens the PKCS#12 file as osslsigncode will; its certificate's notBefore in Unix time.
std::string OpenPkcs12(const ByteVector& bytes, const std::string& password,
                       std::int64_t* notBefore) {
  // Older files are encrypted with RC2 or 3DES, which OpenSSL 3 keeps in its legacy provider;
  // osslsigncode loads it too.
  static OSSL_PROVIDER* const legacy = OSSL_PROVIDER_try_load(nullptr, "legacy", 1);
  (void)legacy;
  const unsigned char* cursor = bytes.data();
  PKCS12* p12 = d2i_PKCS12(nullptr, &cursor, static_cast<long>(bytes.size()));
  if (!p12) {
    ERR_clear_error();
    return kNotPkcs12;
  }
  // An empty password is stored either as an empty string or as none at all.
  const char* opening = password.c_str();
  if (PKCS12_mac_present(p12) && !PKCS12_verify_mac(p12, opening, -1)) {
    if (!password.empty() || !PKCS12_verify_mac(p12, nullptr, 0)) {
      PKCS12_free(p12);
      ERR_clear_error();
      return kWrongPassword;
    }
    opening = nullptr;
  }
  EVP_PKEY* key = nullptr;
  X509* certificate = nullptr;
  STACK_OF(X509)* others = nullptr;
  const bool parsed = PKCS12_parse(p12, opening, &key, &certificate, &others);
  PKCS12_free(p12);
  std::string fault;
  if (!parsed) {
    char reason[256];
    ERR_error_string_n(ERR_peek_last_error(), reason, sizeof reason);
    fault = std::string("signing.pkcs12: cannot be opened: ") + reason;
  } else if (!key || !certificate) {
    fault = kNoCertificate;
  } else {
    tm time{};
    ASN1_TIME_to_tm(X509_get0_notBefore(certificate), &time);
    *notBefore = timegm(&time);
  }
  ERR_clear_error();
  EVP_PKEY_free(key);
  X509_free(certificate);
  sk_X509_pop_free(others, X509_free);
  return fault;
}

// Runs the program with its messages in `log`: its exit code, or a fault when it cannot start.
std::string Run(const std::vector<std::string>& arguments, const fs::path& folder,
                const fs::path& log, int* exitCode) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  pid_t child = 0;
  const int failure = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failure == ENOENT) {
    return "signing: osslsigncode is not installed (apt-get install osslsigncode)";
  }
  if (failure != 0) {
    return std::string("signing: osslsigncode cannot be started: ") + std::strerror(failure);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return "";
}
#endif
}  // namespace

std::string SignRelease(const fs::path& unsignedFile, const fs::path& signedFile,
                        const Signing& signing) {
  ByteVector passwordBytes, pkcs12;
  std::string fault;
  if (!ReadFileBytes(signing.passwordFile, kPasswordFileLimit, &passwordBytes, &fault)) {
    return "signing.password_file: cannot be read: " + fault;
  }
  if (!ReadFileBytes(signing.pkcs12, kPkcs12FileLimit, &pkcs12, &fault)) {
    return "signing.pkcs12: cannot be read: " + fault;
  }
  const std::string password = FirstLine(passwordBytes);
  std::int64_t notBefore = 0;
  fault = OpenPkcs12(pkcs12, password, &notBefore);
  if (!fault.empty()) return fault;

  PrivateFolder folder(signedFile.parent_path());
  if (folder.path().empty()) return "signing: cannot make a temporary folder beside the release";
  const fs::path here = folder.path();
  std::error_code error;
  fs::create_hard_link(unsignedFile, here / "unsigned.exe", error);
  if (error && !fs::copy_file(unsignedFile, here / "unsigned.exe", error)) {
    return "signing: cannot write in the temporary folder: " + error.message();
  }
  if (!WriteBytes(here / "key.p12", std::string(pkcs12.begin(), pkcs12.end()))) {
    return "signing: cannot write in the temporary folder";
  }
  std::vector<std::string> arguments = {"osslsigncode", "sign", "-pkcs12",
                                        "key.p12",      "-h",   "sha256"};
  // A signing time inside the certificate's validity that is the same at every signing.
  arguments.insert(arguments.end(), {"-time", std::to_string(notBefore)});
  // Through a file, not the command line, where any user could read it. osslsigncode takes the
  // file's whole text, and fails on an empty one: an empty password is given as none.
  if (!password.empty()) {
    if (!WriteBytes(here / "password", password)) {
      return "signing: cannot write in the temporary folder";
    }
    arguments.insert(arguments.end(), {"-readpass", "password"});
  }
  if (!signing.timestampUrl.empty()) {
    arguments.insert(arguments.end(), {"-t", signing.timestampUrl});
  }
  arguments.insert(arguments.end(), {"-in", "unsigned.exe", "-out", "signed.exe"});

  int exitCode = 0;
  fault = Run(arguments, here, here / "messages", &exitCode);
  if (!fault.empty()) return fault;
  if (exitCode != 0) {
    ByteVector output;
    ReadFileBytes(here / "messages", kMessagesFileLimit, &output, &fault);
    return "signing: osslsigncode failed: " + OneLine(output);
  }
  fs::remove(signedFile, error);
  fs::rename(here / "signed.exe", signedFile, error);
  // The folder may lie on another volume than the release.
  if (error) fs::copy_file(here / "signed.exe", signedFile, error);
  if (error) return "signing: cannot move the signed release into place: " + error.message();
  return "";
}

std::string WindowsCommandLine(const std::vector<std::string>& arguments) {
  std::string line;
  for (const std::string& argument : arguments) {
    if (!line.empty()) line += ' ';
    if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos) {
      line += argument;
      continue;
    }
    // Backslashes are plain text except before a quote, where each pair stands for one.
    line += '"';
    size_t backslashes = 0;
    for (char c : argument) {
      if (c == '\\') {
        ++backslashes;
        continue;
      }
      line.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
      line += c;
      backslashes = 0;
    }
    line.append(backslashes * 2, '\\');
    line += '"';
  }
  return line;
}
