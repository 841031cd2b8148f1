/*
 * Signs a small Windows program with SignRelease and judges the result with osslsigncode itself.
 * The suite's set-up fills one temporary folder with a certificate, its key files, password files
 * and the program, and the tests share that folder through static members. SignRelease returns its
 * fault as text, empty on success, so the tests compare that text as well as the files it leaves.
 * The last test stands apart from the fixture and checks only how arguments are joined into a
 * command line.
 */
#include "image/signing.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "base/file_bytes.h"

namespace {
namespace fs = std::filesystem;

bool Installed(const std::string& program) {
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

std::string Text(const fs::path& path) {
  ByteVector bytes;
  std::string fault;
  // EXPECT, not ASSERT, because gtest's ASSERT macros need a function returning void. After a
  // failed read the test is marked as failed but goes on.
  EXPECT_TRUE(ReadFileBytes(path, kProgramFileLimit, &bytes, &fault)) << path << ": " << fault;
  return std::string(bytes.begin(), bytes.end());
}

void WriteText(const fs::path& path, const std::string& text) {
  // Binary mode keeps line ends as given, and the temporary stream closes at the end of the
  // statement, so the file is complete before a command reads it.
  std::ofstream(path, std::ios::binary) << text;
}

// A throwaway code-signing certificate whose validity began long ago, so that a signing time
// taken from the clock would show; its PKCS#12 files with and without a password; a tiny 32-bit
// Windows program to sign.
class SigningRelease : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    for (const char* program : {"osslsigncode", "openssl"}) {
      if (!Installed(program)) {
        skip_ = std::string(program) + " is not installed";
        return;
      }
    }
    std::string folder = (fs::temp_directory_path() / "signing-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so dir_ is taken from the buffer only afterwards.
    // Until then dir_ stays empty, which tells the tear-down that there is nothing to remove.
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    dir_ = folder;
    WriteText(dir_ / "ca.cnf",
              "[ca]\ndefault_ca = self\n"
              "[self]\ndatabase = index.txt\nnew_certs_dir = .\nserial = serial\n"
              "default_md = sha256\npolicy = any\nx509_extensions = code\n"
              "[any]\ncommonName = supplied\n"
              "[code]\nkeyUsage = critical, digitalSignature\nextendedKeyUsage = codeSigning\n");
    // openssl ca wants its database to exist, even if empty, and a serial number to start from.
    // The relative names in ca.cnf work because Shell changes into dir_ first.
    WriteText(dir_ / "index.txt", "");
    WriteText(dir_ / "serial", "01\n");
    WriteText(dir_ / "program.c", "int main(void) { return 0; }\n");
    ASSERT_EQ(Shell("openssl req -new -newkey rsa:2048 -nodes -keyout key.pem -subj '/CN=Release "
                    "Test' -out request.csr"),
              0);
    // The certificate is signed with its own key, which lets Verify use it as the root. The start
    // date given here is the signing time the tests expect: 20200101000000Z appears in the verdict
    // as Jan 1 00:00:00 2020 GMT.
    ASSERT_EQ(Shell("openssl ca -batch -config ca.cnf -selfsign -keyfile key.pem -in request.csr "
                    "-startdate 20200101000000Z -enddate 20400101000000Z -out cert.pem"),
              0);
    // The password holds a space and a two-byte UTF-8 letter, hence the inner quotes. It must
    // match the first line of password.txt byte for byte.
    ASSERT_EQ(Shell("openssl pkcs12 -export -inkey key.pem -in cert.pem -out signer.p12 "
                    "-passout 'pass:pass word \xc3\xbc'"),
              0);
    ASSERT_EQ(Shell("openssl pkcs12 -export -inkey key.pem -in cert.pem -out open.p12 -passout "
                    "pass:"),
              0);
    ASSERT_EQ(Shell("i686-w64-mingw32-gcc-win32 -s program.c -o program.exe"), 0);
    // The password's line, then what must not be taken for part of it.
    WriteText(dir_ / "password.txt", "pass word \xc3\xbc\r\nnot the password\n");
  }

  static void TearDownTestSuite() {
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  void SetUp() override {
    // Skipping here, before each test, keeps the test bodies from running without the files that
    // the set-up did not make.
    if (!skip_.empty()) GTEST_SKIP() << skip_;
  }

  static int Shell(const std::string& command) {
    // Each call starts a new shell, so the change of folder has to be repeated. Output is appended
    // to log.txt in dir_, which is the place to look when a set-up step fails.
    return std::system(("cd '" + dir_.string() + "' && " + command + " >>log.txt 2>&1").c_str());
  }

  // osslsigncode's verdict on a signed file, with the certificate as the only root.
  static std::string Verify(const fs::path& file, int* status) {
    const fs::path output = dir_ / "verify.txt";
    *status = std::system(("osslsigncode verify -in '" + file.string() + "' -CAfile '" +
                           (dir_ / "cert.pem").string() + "' >'" + output.string() + "' 2>&1")
                              .c_str());
    return Text(output);
  }

  // Both arguments are names of files in dir_; `password` is not the password itself.
  static Signing With(const std::string& pkcs12, const std::string& password) {
    return {dir_ / pkcs12, dir_ / password, ""};
  }

  // Static, since gtest makes a new fixture object for each test while these must last for the
  // whole suite.
  static inline std::string skip_;
  static inline fs::path dir_;
};

TEST_F(SigningRelease, SignsVerifiablyAtTheCertificatesStart) {
  const struct {
    std::string what, pkcs12, passwordText;
  } cases[] = {
      {"password file with CR LF and a second line", "signer.p12", ""},
      {"password file saved with a byte order mark", "signer.p12",
       "\xef\xbb\xbfpass word \xc3\xbc"},
      {"no password", "open.p12", "\n"},
  };
  for (const auto& c : cases) {
    std::string passwordFile = "password.txt";
    // Without a text of its own a case uses password.txt from the set-up. Otherwise the assignment
    // inside the path also changes the name that With receives below, so the file written is the
    // file used.
    if (!c.passwordText.empty()) WriteText(dir_ / (passwordFile = "other.txt"), c.passwordText);
    const fs::path signedFile = dir_ / "signed.exe";
    // The output path is the same for each case, so later cases sign over the earlier file.
    ASSERT_EQ(SignRelease(dir_ / "program.exe", signedFile, With(c.pkcs12, passwordFile)), "")
        << c.what;
    int status = -1;
    const std::string verdict = Verify(signedFile, &status);
    EXPECT_EQ(status, 0) << c.what << "\n" << verdict;
    EXPECT_NE(verdict.find("Signature verification: ok"), std::string::npos) << c.what;
    EXPECT_NE(verdict.find("Signing time: Jan  1 00:00:00 2020 GMT"), std::string::npos)
        << c.what << "\n"
        << verdict;
  }
}

TEST_F(SigningRelease, SameFileAndCertificateGiveTheSameBytes) {
  const Signing signing = With("signer.p12", "password.txt");
  const fs::path first = dir_ / "first.exe", second = dir_ / "second.exe";
  ASSERT_EQ(SignRelease(dir_ / "program.exe", first, signing), "");
  ASSERT_EQ(SignRelease(dir_ / "program.exe", second, signing), "");
  const std::string firstBytes = Text(first);
  // A time taken from the clock could make these two differ.
  EXPECT_EQ(firstBytes, Text(second));
  // Two plain copies of the input would be equal too, so the result must also differ from the
  // unsigned program.
  EXPECT_NE(firstBytes, Text(dir_ / "program.exe"));
  // Signing again over an earlier result replaces it.
  ASSERT_EQ(SignRelease(dir_ / "program.exe", first, signing), "");
  EXPECT_EQ(Text(first), firstBytes);
}

TEST_F(SigningRelease, FaultsNameTheirKey) {
  WriteText(dir_ / "wrong.txt", "pass word\n");
  WriteText(dir_ / "notes.txt", "not a program\n");
  const struct {
    std::string what;
    Signing signing;
    fs::path input;
    std::string fault;  // the fault, or its start when it ends in a space
  } cases[] = {
      {"wrong password", With("signer.p12", "wrong.txt"), dir_ / "program.exe",
       "signing.password_file: the password does not open signing.pkcs12"},
      {"password for a file without one", With("open.p12", "password.txt"), dir_ / "program.exe",
       "signing.password_file: the password does not open signing.pkcs12"},
      {"certificate, not PKCS#12", With("cert.pem", "password.txt"), dir_ / "program.exe",
       "signing.pkcs12: is not a PKCS#12 file"},
      {"missing PKCS#12", With("absent.p12", "password.txt"), dir_ / "program.exe",
       "signing.pkcs12: cannot be read: "},
      {"missing password file", With("signer.p12", "absent.txt"), dir_ / "program.exe",
       "signing.password_file: cannot be read: "},
      {"not a program", With("signer.p12", "password.txt"), dir_ / "notes.txt",
       "signing: osslsigncode failed: "},
  };
  for (const auto& c : cases) {
    const fs::path signedFile = dir_ / "refused.exe";
    const std::string fault = SignRelease(c.input, signedFile, c.signing);
    // rfind from position 0 can match only at the start, so this tests for a prefix. A trailing
    // space in the expected text marks a fault whose ending varies, such as "cannot be read: "
    // plus the system's reason; the others must match in full.
    EXPECT_EQ(fault.rfind(c.fault, 0), 0u) << c.what << ": " << fault;
    if (c.fault.back() == ' ') {
      EXPECT_GT(fault.size(), c.fault.size()) << c.what << ": a reason after the key";
    } else {
      EXPECT_EQ(fault, c.fault) << c.what;
    }
    EXPECT_EQ(fault.find('\n'), std::string::npos) << c.what << ": " << fault;
    // A refused signing must leave no output file. The shared name refused.exe relies on this, as
    // a file left by one case would fail the next ones too.
    EXPECT_FALSE(fs::exists(signedFile)) << c.what;
  }
}

TEST_F(SigningRelease, SaysWhenOsslsigncodeIsMissing) {
  // Copied into a string because setenv may invalidate the pointer that getenv returned.
  const std::string path = getenv("PATH");
  setenv("PATH", (dir_ / "empty-path").c_str(), 1);
  const std::string fault =
      SignRelease(dir_ / "program.exe", dir_ / "unsigned.exe", With("signer.p12", "password.txt"));
  // Restored before the expectation, so that later tests find their tools whatever the outcome
  // here.
  setenv("PATH", path.c_str(), 1);
  EXPECT_EQ(fault, "signing: osslsigncode is not installed (apt-get install osslsigncode)");
}

// How osslsigncode.exe gets its arguments on Windows.
TEST(SigningCommandLine, QuotesAsTheCRuntimeSplits) {
  // In the case a\"b the backslash stands before a quote, so it is doubled, and one more escapes
  // the quote: three backslashes in the result. An empty argument needs its quotes, or it would
  // vanish from the line. Backslashes alone, as in C:\plain\path.exe, call for no quoting.
  const struct {
    std::vector<std::string> arguments;
    std::string line;
  } cases[] = {
      {{"osslsigncode", "sign", "-h", "sha256"}, "osslsigncode sign -h sha256"},
      {{"a", ""}, "a \"\""},
      {{"C:\\Program Files\\game.exe"}, "\"C:\\Program Files\\game.exe\""},
      // Backslashes double only before a quote, the closing one included.
      {{"C:\\My Games\\"}, "\"C:\\My Games\\\\\""},
      {{"a\\\"b"}, "\"a\\\\\\\"b\""},
      {{"say \"hi\""}, "\"say \\\"hi\\\"\""},
      {{"tab\there"}, "\"tab\there\""},
      {{"C:\\plain\\path.exe"}, "C:\\plain\\path.exe"},
  };
  for (const auto& c : cases) EXPECT_EQ(WindowsCommandLine(c.arguments), c.line);
}
}  // namespace
