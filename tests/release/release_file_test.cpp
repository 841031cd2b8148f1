// Reading the release file: what each key takes and refuses, how a file merges with a base, and
// this game's own release file.
#include "release_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <set>

#include "base/file_bytes.h"
#include "windows_names.h"

namespace {
namespace fs = std::filesystem;
using nlohmann::json;

// The compiled-in path is taken as UTF-8. The folder holds complete.json together with the files
// that it names by relative paths.
const fs::path kDataFolder = fs::u8path(TEST_DATA_DIR) / "release-file";
// The three levels up are folded by text alone, without asking the disk, which gives a plain path
// to copy this game's own release file from.
const fs::path kSourceFolder = (fs::u8path(TEST_DATA_DIR) / "../../..").lexically_normal();

// Creates the folders on the way and replaces a file that is already there, which lets one test
// write release.json many times.
void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  // Binary mode keeps line breaks and odd bytes exactly as the test gives them. The unnamed stream
  // closes at the end of the statement, so a read that follows sees the whole file.
  std::ofstream(path, std::ios::binary) << bytes;
}

// Repeats a piece of text, not a byte: 101 times a Chinese character is 101 characters but 303
// bytes in UTF-8, which is how the limits are shown to count characters.
std::string Repeated(const std::string& text, size_t times) {
  std::string result;
  for (size_t i = 0; i < times; ++i) result += text;
  return result;
}

// `text` with spaces after it, `size` bytes in all.
std::string Padded(const std::string& text, size_t size) {
  return text + std::string(size - text.size(), ' ');
}

// Serves as the message of a failed check. Each fault starts on a line of its own, and an empty
// list gives an empty text.
std::string AllFaults(const std::vector<ReleaseFileFault>& faults) {
  std::string all;
  for (const ReleaseFileFault& fault : faults) all += "\n  " + Describe(fault);
  return all;
}

// Compares field by field, so that a failure names the field that differs. A field added to
// ReleaseSpec has to be added here as well, or a difference in it goes unnoticed. Editions are not
// compared here; ReadsTheOptionsOffUnlessGiven looks at them.
void ExpectSameSpec(const ReleaseSpec& actual, const ReleaseSpec& expected) {
  EXPECT_EQ(actual.archive, expected.archive);
  EXPECT_EQ(actual.gameExecutable, expected.gameExecutable);
  EXPECT_EQ(actual.archiveName, expected.archiveName);
  EXPECT_EQ(actual.gameExecutableName, expected.gameExecutableName);
  EXPECT_EQ(actual.marker, expected.marker);
  EXPECT_EQ(actual.title, expected.title);
  EXPECT_EQ(actual.missingFolderText, expected.missingFolderText);
  EXPECT_EQ(actual.noticeText, expected.noticeText);
  EXPECT_EQ(actual.noticeCaption, expected.noticeCaption);
  EXPECT_EQ(actual.forum, expected.forum);
  EXPECT_EQ(actual.picture, expected.picture);
  EXPECT_EQ(actual.icon, expected.icon);
  EXPECT_EQ(actual.version.company, expected.version.company);
  EXPECT_EQ(actual.version.product, expected.version.product);
  EXPECT_EQ(actual.version.description, expected.version.description);
  EXPECT_EQ(actual.version.copyright, expected.version.copyright);
  EXPECT_EQ(actual.version.number, expected.version.number);
  EXPECT_EQ(actual.output, expected.output);
  // The loop below indexes both lists by the expected size, so a different size has to stop here.
  // ASSERT leaves this helper but not the test that called it.
  ASSERT_EQ(actual.files.size(), expected.files.size());
  for (size_t i = 0; i < expected.files.size(); ++i) {
    EXPECT_EQ(actual.files[i].source, expected.files[i].source) << i;
    EXPECT_EQ(actual.files[i].name, expected.files[i].name) << i;
    EXPECT_EQ(actual.files[i].removal, expected.files[i].removal) << i;
  }
  EXPECT_EQ(actual.keepOriginals, expected.keepOriginals);
  EXPECT_EQ(actual.originalsFolder, expected.originalsFolder);
  // Both sides must agree on having a signing before either is dereferenced below.
  ASSERT_EQ(actual.signing.has_value(), expected.signing.has_value());
  if (expected.signing) {
    EXPECT_EQ(actual.signing->pkcs12, expected.signing->pkcs12);
    EXPECT_EQ(actual.signing->passwordFile, expected.signing->passwordFile);
    EXPECT_EQ(actual.signing->timestampUrl, expected.signing->timestampUrl);
  }
}

// Runs with the current folder elsewhere, so that a path resolved against it is found wrong.
class CurrentFolder {
 public:
  // The initializer saves the old folder before the body changes it. The current folder belongs to
  // the whole process, so the change reaches all code that runs while the object lives.
  explicit CurrentFolder(const fs::path& folder) : previous_(fs::current_path()) {
    fs::current_path(folder);
  }
  // Goes back at the end of the enclosing block, also when an ASSERT leaves the test early, so
  // that TearDown does not remove the folder the process stands in.
  ~CurrentFolder() { fs::current_path(previous_); }

 private:
  fs::path previous_;
};

// A fresh folder holding the files a release names, and a sound base release whose files lie in
// it; a release file written there is read over that base or on its own.
class ReleaseFileTest : public testing::Test {
 protected:
  // Runs before each test, so a test may change base_ or add files without touching the next one.
  void SetUp() override {
    std::random_device random;
    // create_directory returns false for a folder that already exists, and then another number is
    // drawn; other errors throw. A folder left over from an earlier run is therefore not reused.
    do {
      folder_ = fs::temp_directory_path() / ("release-file-test-" + std::to_string(random()));
    } while (!fs::create_directory(folder_));
    // The current folder, once set there, is given back without symbolic links.
    folder_ = fs::canonical(folder_);
    // The base.* files belong to base_ and the others to the release texts. With separate names, a
    // resolved path shows whether it came from the base or from the text.
    for (const char* name :
         {"patch.xp3", "Tarnwick.exe", "background.jpg", "program.ico", "base.xp3", "base.exe",
          "base.jpg", "base.ico", "base.p12", "base-password.txt", "key.p12", "password.txt"}) {
      // The contents do not matter for these tests: reading a release file accepts this one word
      // as an archive, a picture or a signing key.
      WriteFile(folder_ / name, "placeholder");
    }
    // A folder to be named where a file is wanted, as in the cases for icon and for a further
    // file's source.
    fs::create_directory(folder_ / "sub");
    // Opening a pipe that nobody writes to would block, so the reader has to recognise it by its
    // kind. A reader that opened it first would hang the test rather than fail it.
    mkfifo((folder_ / "pipe").c_str(), 0600);
    // The base's paths are absolute and already resolved, the form that ReadReleaseFile gives for
    // the paths it reads.
    base_.archive = folder_ / "base.xp3";
    base_.gameExecutable = folder_ / "base.exe";
    // The installed name differs from the source file's, base.xp3. The clash cases below rely on
    // these names: a marker of PATCH.xp3 collides with this one though the text gives no
    // archive_name.
    base_.archiveName = "patch.xp3";
    base_.gameExecutableName = "Tarnwick.exe";
    base_.marker = "extrans.dll";
    base_.title = "Base title";
    base_.missingFolderText = "Base missing folder text";
    base_.noticeText = "Base notice";
    base_.noticeCaption = "Base caption";
    base_.forum = "https://forum.example.org";
    base_.picture = folder_ / "base.jpg";
    base_.icon = folder_ / "base.ico";
    base_.version = {
        "Base company", "Base product", "Base description", "Base copyright", {1, 2, 3, 4}};
    // Also decides the default folder of originals, BrindlemoorPatch.originals, which several
    // tests expect.
    base_.output = "BrindlemoorPatch.exe";
    // Gives the base a signing, so that the tests can tell a signing that was kept from one that
    // was replaced or dropped.
    base_.signing = Signing{folder_ / "base.p12", folder_ / "base-password.txt", ""};
  }

  // GoogleTest calls this after a failed ASSERT too, so a failing test leaves no folder behind.
  void TearDown() override { fs::remove_all(folder_); }

  // A complete release file whose paths are relative to the folder.
  static json Complete() {
    // Built anew at each call, so a test may erase or change keys freely. Signing, editions,
    // files, keep_originals and originals_folder are left out because a file read on its own may
    // lack them.
    return {{"archive", "patch.xp3"},
            {"archive_name", "patch.xp3"},
            {"game_executable", "Tarnwick.exe"},
            {"game_executable_name", "Tarnwick.exe"},
            {"marker", "extrans.dll"},
            {"title", "Title"},
            {"missing_folder_text", "Missing folder"},
            {"notice_text", "Notice"},
            {"notice_caption", "Caption"},
            {"forum", "https://forum.example.org"},
            {"picture", "background.jpg"},
            {"icon", "program.ico"},
            {"version",
             {{"company", "Company"},
              {"product", "Product"},
              {"description", "Description"},
              {"copyright", "Copyright"},
              {"version", "1.0.0.0"}}},
            {"output", "Release.exe"}};
  }

  // Over the base, a file names the base's archive and game executable where it names none:
  // every release file must name them, and these tests are about the other keys. A text that is
  // no JSON object is left as it is.
  std::string WithCarried(const std::string& text) const {
    const json parsed = json::parse(text, nullptr, false);
    const size_t open = text.find('{');
    if (!parsed.is_object() || open == std::string::npos) return text;
    std::string carried;
    for (const auto& [key, path] : {std::pair{"archive", base_.archive},
                                    std::pair{"game_executable", base_.gameExecutable}}) {
      if (parsed.contains(key)) continue;
      carried += (carried.empty() ? "" : ", ") + json(key).dump() + ": " +
                 (path ? json(path->u8string()).dump() : "null");
    }
    if (carried.empty()) return text;
    const size_t next = text.find_first_not_of(" \t\r\n", open + 1);
    const bool empty = next != std::string::npos && text[next] == '}';
    return text.substr(0, open + 1) + carried + (empty ? "" : ", ") + text.substr(open + 1);
  }

  std::vector<ReleaseFileFault> Read(const std::string& text, bool overBase, ReleaseSpec* spec) {
    const fs::path file = folder_ / "release.json";
    WriteFile(file, overBase ? WithCarried(text) : text);
    return ReadReleaseFile(file, overBase ? &base_ : nullptr, spec);
  }

  // A path in the folder as a fault shows it, with the system's separators.
  std::string Shown(const char* name) const {
    // Normalised because the faults show paths without "." and ".." levels; the string is UTF-8,
    // as the fault texts are.
    return (folder_ / name).lexically_normal().u8string();
  }

  // Canonical, so it can be compared with paths resolved while the process stands inside it, even
  // where the temporary folder is reached through a symbolic link.
  fs::path folder_;
  // Passed by address at each Read with overBase set, so a test that assigns to it changes what
  // the next Read merges with.
  ReleaseSpec base_;
};

// One row of the tables below. A text may contain a single fault and must be sound otherwise,
// since the loop at the end demands exactly one.
struct BadCase {
  std::string what, text;
  bool overBase;
  std::string key, fault;  // the one fault expected: its key and a part of its text
};

TEST_F(ReleaseFileTest, RefusesEachFaultNamingItsKey) {
  std::vector<BadCase> cases = {
      {"a number for a text", R"({"title": 5})", true, "title", "must be a string, not a number"},
      {"an array for a path", R"({"archive": ["patch.xp3"]})", true, "archive",
       "must be a string, not an array"},
      {"null for a name", R"({"marker": null})", true, "marker", "must be a string, not null"},
      {"a string for the version", R"({"version": "1.0.0.0"})", true, "version",
       "must be an object, not a string"},
      {"a number for the version number", R"({"version": {"version": 1}})", true, "version.version",
       "must be a string, not a number"},
      {"true for signing", R"({"signing": true})", true, "signing", "must be an object"},
      {"a missing archive", R"({"archive": "absent.xp3"})", true, "archive",
       "names a file that does not exist: " + Shown("absent.xp3")},
      {"a missing game", R"({"game_executable": "sub/absent.exe"})", true, "game_executable",
       "names a file that does not exist: " + Shown("sub/absent.exe")},
      {"a folder for the icon", R"({"icon": "sub"})", true, "icon",
       "names a folder, not a file: " + Shown("sub")},
      {"an empty picture path", R"({"picture": ""})", true, "picture", "is empty"},
      {"a pipe for the picture", R"({"picture": "pipe"})", true, "picture",
       "names a pipe, not a file: " + Shown("pipe")},
      {"a device for the archive", R"({"archive": "/dev/zero"})", true, "archive",
       "names a device, not a file: /dev/zero"},
      {"a device for the password",
       R"({"signing": {"pkcs12": "key.p12", "password_file": "/dev/urandom"}})", true,
       "signing.password_file", "names a device, not a file: /dev/urandom"},
      {"a line break in a path", R"({"icon": "sub/a\u000Ab.ico"})", true, "icon",
       "names a file that does not exist: " + Shown("sub/a") + "\\u000Ab.ico"},
      {"a missing signing key",
       R"({"signing": {"pkcs12": "absent.p12", "password_file": "password.txt"}})", true,
       "signing.pkcs12", "names a file that does not exist: " + Shown("absent.p12")},
      {"signing without its password", R"({"signing": {"pkcs12": "key.p12"}})", true,
       "signing.password_file", "is missing"},
      {"an empty title", R"({"title": ""})", true, "title", "is empty"},
      {"an ideographic space for a caption", "{\"notice_caption\": \" \u3000\\t\"}", true,
       "notice_caption", "is only white space"},
      {"a no-break space for the copyright", R"({"version": {"copyright": "\u00a0"}})", true,
       "version.copyright", "is only white space"},
      {"an over-long title", R"({"title": ")" + Repeated("汉", 101) + "\"}", true, "title",
       "is 101 characters long, over the limit of 100"},
      {"an over-long caption", R"({"notice_caption": ")" + Repeated("x", 101) + "\"}", true,
       "notice_caption", "over the limit of 100"},
      {"an over-long missing folder text",
       R"({"missing_folder_text": ")" + Repeated("字", 1001) + "\"}", true, "missing_folder_text",
       "is 1001 characters long, over the limit of 1000"},
      {"an over-long notice", R"({"notice_text": ")" + Repeated("x", 1001) + "\"}", true,
       "notice_text", "over the limit of 1000"},
      {"an over-long product", R"({"version": {"product": ")" + Repeated("ü", 201) + "\"}}", true,
       "version.product", "is 201 characters long, over the limit of 200"},
      {"an over-long time stamp address",
       R"({"signing": {"pkcs12": "key.p12", "password_file": "password.txt",
           "timestamp_url": "http://)" +
           Repeated("a", 494) + "\"}}",
       true, "signing.timestamp_url", "is 501 characters long, over the limit of 500"},
      {"a line break in the title", R"({"title": "a\nb"})", true, "title",
       "control character (U+000A)"},
      {"a C1 control in a caption", R"({"notice_caption": "a\u0085b"})", true, "notice_caption",
       "control character (U+0085)"},
      {"a tab in a box text", R"({"notice_text": "a\tb"})", true, "notice_text",
       "control character (U+0009)"},
      {"a carriage return in a box text", R"({"missing_folder_text": "a\r\nb"})", true,
       "missing_folder_text", "control character (U+000D)"},
      {"DEL in the company", R"({"version": {"company": "a\u007fb"}})", true, "version.company",
       "control character (U+007F)"},
      {"a path for the archive's name", R"({"archive_name": "data/patch.xp3"})", true,
       "archive_name", "is not a bare Windows file name: it contains '/'"},
      {"a Windows path for the game's name", R"({"game_executable_name": "bin\\game.exe"})", true,
       "game_executable_name", "is not a bare Windows file name: it contains '\\'"},
      {"a device for the marker", R"({"marker": "nul.txt"})", true, "marker",
       "reserved device name"},
      {"a forbidden character in the output", R"({"output": "a?.exe"})", true, "output",
       "it contains '?'"},
      {"a trailing dot", R"({"game_executable_name": "game.exe."})", true, "game_executable_name",
       "ends in a dot or a space"},
      {"an archive not .xp3", R"({"archive_name": "patch.zip"})", true, "archive_name",
       "must be a name ending in .xp3"},
      {"an extension alone", R"({"archive_name": ".xp3"})", true, "archive_name",
       "must be a name ending in .xp3"},
      {"a game not .exe", R"({"game_executable_name": "game.dll"})", true, "game_executable_name",
       "must be a name ending in .exe"},
      {"an output not .exe", R"({"output": "release"})", true, "output",
       "must be a name ending in .exe"},
      {"the output named as the base's game", R"({"output": "tarnwick.EXE"})", true, "output",
       "is the same file name as game_executable_name (\"Tarnwick.exe\")"},
      {"the marker named as the base's archive", R"({"marker": "PATCH.xp3"})", true, "marker",
       "is the same file name as archive_name"},
      {"the game named as the base's output", R"({"game_executable_name": "brindlemoorpatch.exe"})",
       true, "game_executable_name", "is the same file name as output"},
      {"two Cyrillic names alike but for case",
       R"({"archive_name": "ПАТЧ.xp3", "marker": "патч.XP3"})", true, "marker",
       "is the same file name as archive_name (\"ПАТЧ.xp3\")"},
      {"two fullwidth names alike but for case",
       R"({"output": "ＲＥＬ.exe", "game_executable_name": "ｒｅｌ.exe"})", true, "output",
       "is the same file name as game_executable_name"},
      {"a misspelt key", R"({"titel": "x"})", true, "titel",
       "likely a typo; did you mean \"title\"?"},
      {"a key in camel case", R"({"gameExecutableName": "x.exe"})", true, "gameExecutableName",
       "did you mean \"game_executable_name\"?"},
      {"a misspelt version key", R"({"version": {"compnay": "x"}})", true, "version.compnay",
       "did you mean \"company\"?"},
      {"a misspelt signing key",
       R"({"signing": {"pkcs12": "key.p12", "password_file": "password.txt",
           "timestampurl": "http://ts.example.com"}})",
       true, "signing.timestampurl", "did you mean \"timestamp_url\"?"},
      {"a key with a line break", R"({"ti\ntle": "x"})", true, "ti\\u000Atle",
       "did you mean \"title\"?"},
      {"a key like no other", R"({"colour": "red"})", true, "colour",
       "likely a typo (the keys here are archive, archive_name,"},
      {"a key given twice", R"({"title": "a", "title": "b"})", true, "title",
       "is given more than once"},
      {"a version key given twice", R"({"version": {"product": "a", "product": "b"}})", true,
       "version.product", "is given more than once"},
      {"a syntax error on line 3", "{\n  \"title\": \"a\",\n  \"forum\" \"x\"\n}", true, "",
       "the release file is not valid JSON: line 3, column 13: "},
      {"a column counted in characters", R"({"title": "汉化" x})", true, "",
       "not valid JSON: line 1, column 16: "},
      {"a comma before the end", "{\"title\": \"a\",}", true, "",
       "line 1, column 14: a comma after the last key: delete it"},
      {"an empty file", "", true, "", "not valid JSON: line 1, column 1: "},
      {"a number too large for a double", R"({"version": 1e999})", true, "version",
       "is a number too large to read (line 1, column 13)"},
      {"an integer of 400 digits in an edition",
       R"({"editions": [{"name": "a"}, {"sha256": )" + Repeated("9", 400) + "}]}", true,
       "editions[2].sha256", "is a number too large to read (line 1, column 41)"},
      {"a number too large in a list of an unknown key", "{\n\"x\": [1, -1e400]}", true, "x[2]",
       "is a number too large to read (line 2, column 10)"},
      {"a number too large alone", "  1e999", true, "",
       "the release file holds a number too large to read: line 1, column 3"},
      {"objects nested too deep",
       "{\"x\":\n " + Repeated("[", 19) + "{\"y\": {}}" + Repeated("]", 19) + "}", true, "",
       "nests objects and lists more than 20 deep: line 2, column 21"},
      {"lists nested far too deep", Repeated("[", 100000), true, "",
       "nests objects and lists more than 20 deep: line 1, column 21"},
      {"a key given twice in an edition",
       R"({"editions": [{"name": "a", "name": "b", "sha256": ")" + std::string(64, 'a') + "\"}]}",
       true, "editions[1].name", "is given more than once"},
      {"an array", "[1, 2]", true, "", "the release file holds an array, not a JSON object"},
      {"a string", "\"title\"", true, "", "holds a string, not a JSON object"},
  };
  for (const char* version : {"1.0.0", "1.0.0.0.0", "1.0.0.65536", "1.0.0.x", "1..0.0", " 1.0.0.0",
                              "-1.0.0.0", "+1.0.0.0", "１.0.0.0", "", "1.0.0.0."}) {
    cases.push_back({std::string("version ") + version,
                     json{{"version", {{"version", version}}}}.dump(), true, "version.version",
                     "is not four dot-separated numbers from 0 to 65535"});
  }
  for (const char* url :
       {"ftp://ts.example.com", "http://", "http://ts.example.com/a b", "http://ts.example.com/\"x",
        "http://ts.example.com/'x", "http://ts.example.com/é", "timestamp.example.com"}) {
    cases.push_back(
        {std::string("time stamp ") + url,
         json{{"signing",
               {{"pkcs12", "key.p12"}, {"password_file", "password.txt"}, {"timestamp_url", url}}}}
             .dump(),
         true, "signing.timestamp_url", ""});
  }
  const std::string digest(64, 'a');
  const std::vector<BadCase> optionCases = {
      {"editions as an object", R"({"editions": {}})", true, "editions", "must be a list"},
      {"an edition as a text", R"({"editions": ["Steam"]})", true, "editions[1]",
       "must be an object"},
      {"a short digest", R"({"editions": [{"name": "Steam", "sha256": "abc"}]})", true,
       "editions[1].sha256", "is not a SHA-256"},
      {"a digest of other letters",
       json{{"editions", {{{"name", "Steam"}, {"sha256", std::string(64, 'g')}}}}}.dump(), true,
       "editions[1].sha256", "is not a SHA-256"},
      {"an empty edition name", json{{"editions", {{{"name", ""}, {"sha256", digest}}}}}.dump(),
       true, "editions[1].name", "is empty"},
      {"an edition without a name", json{{"editions", {{{"sha256", digest}}}}}.dump(), true,
       "editions[1].name", "is missing"},
      {"the second edition without its digest",
       json{{"editions", {{{"name", "a"}, {"sha256", digest}}, {{"name", "b"}}}}}.dump(), true,
       "editions[2].sha256", "is missing"},
      {"an unknown key in an edition",
       json{{"editions", {{{"name", "a"}, {"sha256", digest}, {"size", 1}}}}}.dump(), true,
       "editions[1].size", "not a known key"},
      {"keep_originals as a text", R"({"keep_originals": "yes"})", true, "keep_originals",
       "must be true or false"},
  };
  cases.insert(cases.end(), optionCases.begin(), optionCases.end());
  // A further file: {"source": ..., "name": ...} with `extra` keys.
  const auto file = [](const std::string& name, json extra = json::object()) {
    json item = {{"source", "patch.xp3"}, {"name", name}};
    item.update(extra);
    return item;
  };
  const auto files = [](std::vector<json> items, json others = json::object()) {
    json release = others;
    release["files"] = items;
    return release.dump();
  };
  std::vector<json> tooMany(999, json::object());
  const std::vector<BadCase> fileCases = {
      {"files as an object", R"({"files": {}})", true, "files", "must be a list of {\"source\""},
      {"files as null", R"({"files": null})", true, "files", "must be a list"},
      {"a file as a text", R"({"files": ["version.dll"]})", true, "files[1]", "must be an object"},
      {"a file without its source", files({{{"name", "a.txt"}}}), true, "files[1].source",
       "is missing"},
      {"a file without its name", files({{{"source", "patch.xp3"}}}), true, "files[1].name",
       "is missing"},
      {"the second file's source missing",
       files({file("a.txt"), {{"source", "absent.ttf"}, {"name", "b.ttf"}}}), true,
       "files[2].source", "names a file that does not exist: " + Shown("absent.ttf")},
      {"a folder for a file's source", files({{{"source", "sub"}, {"name", "b.ttf"}}}), true,
       "files[1].source", "names a folder, not a file"},
      {"a removal of another word", files({file("a.txt", {{"removal", "remove"}})}), true,
       "files[1].removal", "must be \"delete\" (removal deletes the file) or \"keep\""},
      {"a removal as true", files({file("a.txt", {{"removal", true}})}), true, "files[1].removal",
       "must be a string, not a boolean"},
      {"an unknown key in a file", files({file("a.txt", {{"size", 1}})}), true, "files[1].size",
       "not a known key"},
      {"a misspelt key in a file", files({file("a.txt", {{"removel", "keep"}})}), true,
       "files[1].removel", "did you mean \"removal\"?"},
      {"an empty name", files({file("")}), true, "files[1].name", "is empty"},
      {"a doubled separator", files({file("plugin//a.tpm")}), true, "files[1].name",
       "has an empty level"},
      {"a leading backslash", files({file("\\plugin\\a.tpm")}), true, "files[1].name",
       "has an empty level"},
      {"a trailing slash", files({file("plugin/")}), true, "files[1].name", "has an empty level"},
      {"a drive", files({file("C:\\a.dll")}), true, "files[1].name",
       "has the level \"C:\", which is not a bare Windows file name: it contains ':'"},
      {"a level up", files({file("../a.dll")}), true, "files[1].name",
       "has the level \"..\", which is not a bare Windows file name"},
      {"a level here", files({file("plugin/./a.dll")}), true, "files[1].name",
       "has the level \".\", which"},
      {"five levels", files({file("a/b/c/d/e.dll")}), true, "files[1].name",
       "has 5 levels, over the limit of 4 (3 folders and the file)"},
      {"a device in a folder", files({file("plugin\\CON.tpm")}), true, "files[1].name",
       "reserved device name"},
      {"a control character in a level", files({file("plugin/a\x01.tpm")}), true, "files[1].name",
       "has the level \"a\\u0001.tpm\", which"},
      {"a forbidden character", files({file("a?.dll")}), true, "files[1].name",
       "is not a bare Windows file name: it contains '?'"},
      {"two files alike but for case", files({file("Plugin\\A.tpm"), file("plugin/a.TPM")}), true,
       "files[2].name",
       "is the same file name as files[1].name (\"Plugin\\\\A.tpm\"), letter case aside"},
      {"a file where another needs its folder", files({file("plugin"), file("plugin/a.tpm")}), true,
       "files[2].name",
       "lies in a folder of the name of files[1].name (\"plugin\"), letter case aside; a file and "
       "a folder cannot share a name"},
      {"a folder's name taken by a later file", files({file("fonts\\a\\b.ttf"), file("FONTS\\A")}),
       true, "files[2].name",
       "is the name of a folder that files[1].name (\"fonts\\\\a\\\\b.ttf\") lies in"},
      {"a file named as the base's archive", files({file("PATCH.xp3")}), true, "files[1].name",
       "is the same file name as archive_name (\"patch.xp3\")"},
      {"a file named as the marker", files({file("Extrans.dll")}), true, "files[1].name",
       "is the same file name as marker (\"extrans.dll\")"},
      {"a file in a folder named as the marker", files({file("extrans.dll/a.txt")}), true,
       "files[1].name", "lies in a folder of the name of marker (\"extrans.dll\")"},
      {"a file named as the output", files({file("brindlemoorpatch.exe")}), true, "files[1].name",
       "is the same file name as output"},
      {"a file named as the game's program it does not carry",
       files({file("tarnwick.exe")}, {{"game_executable", nullptr}}), true, "files[1].name",
       "is the same file name as game_executable_name (\"Tarnwick.exe\")"},
      {"a file among the kept originals",
       files({file("brindlemoorpatch.originals/a.txt")}, {{"keep_originals", true}}), true,
       "files[1].name",
       "lies in a folder of the name of originals_folder (\"BrindlemoorPatch.originals\"), letter "
       "case aside; installation keeps the originals there"},
      {"the originals kept in a folder named as the archive",
       R"({"keep_originals": true, "originals_folder": "Patch.XP3"})", true, "originals_folder",
       "is the same name as archive_name (\"patch.xp3\"), letter case aside; installation keeps "
       "the originals there"},
      {"the originals kept in a folder named as a file's folder",
       files({file("plugin/a.tpm")}, {{"keep_originals", true}, {"originals_folder", "Plugin"}}),
       true, "originals_folder", "is the name of a folder that files[1].name"},
      {"the originals kept below a folder", R"({"originals_folder": "kept/originals"})", true,
       "originals_folder", "is not a bare Windows file name: it contains '/'"},
      {"the originals folder as a number", R"({"originals_folder": 1})", true, "originals_folder",
       "must be a string, not a number"},
      {"no file at all", R"({"archive": null, "game_executable": null})", true, "files",
       "is empty and archive and game_executable are null: a release carries at least one file"},
      {"no file at all, files given empty",
       R"({"archive": null, "game_executable": null, "files": []})", true, "files",
       "a release carries at least one file"},
      {"more files than a release carries", files(tooMany), true, "files",
       "holds 999 files, with the archive and the game executable 1001, over the limit of 1000"},
      {"a faulty archive name is checked though no archive is carried",
       R"({"archive": null, "archive_name": "data/patch.xp3"})", true, "archive_name",
       "it contains '/'"},
      {"a null game executable read alone still needs its name",
       [] {
         json release = Complete();
         release["game_executable"] = nullptr;
         release.erase("game_executable_name");
         return release.dump();
       }(),
       false, "game_executable_name", "is missing"},
  };
  cases.insert(cases.end(), fileCases.begin(), fileCases.end());
  // Read on its own, a file must give every key but signing and the options.
  const json complete = Complete();
  for (const auto& item : complete.items()) {
    json withoutKey = Complete();
    withoutKey.erase(item.key());
    const bool carried = item.key() == "archive" || item.key() == "game_executable";
    cases.push_back({"no " + item.key(), withoutKey.dump(), false, item.key(),
                     carried ? "not given; " : "is missing"});
  }
  for (const char* key : {"company", "product", "description", "copyright", "version"}) {
    json withoutKey = Complete();
    withoutKey["version"].erase(key);
    cases.push_back({std::string("no version.") + key, withoutKey.dump(), false,
                     std::string("version.") + key, "is missing"});
  }

  for (const BadCase& c : cases) {
    ReleaseSpec spec;
    const std::vector<ReleaseFileFault> faults = Read(c.text, c.overBase, &spec);
    ASSERT_EQ(faults.size(), 1u) << c.what << AllFaults(faults);
    EXPECT_EQ(faults[0].key, c.key) << c.what << AllFaults(faults);
    EXPECT_NE(faults[0].fault.find(c.fault), std::string::npos) << c.what << AllFaults(faults);
    EXPECT_EQ(faults[0].fault.find('\n'), std::string::npos) << c.what << ": one line";
  }
}

// Each mistake of hand-written JSON is told as what it is, where it is, with what to do.
TEST_F(ReleaseFileTest, TellsEachJsonMistakeWhereItIsWithWhatToDo) {
  const auto utf16 = [](const std::string& ascii, bool little) {
    std::string wide;
    for (const char c : ascii) wide += little ? std::string{c, '\0'} : std::string{'\0', c};
    return wide;
  };
  const std::string notJson = "the release file is not valid JSON: ";
  const std::string saveAsUtf8 = "save it as UTF-8 (in Notepad: Save As, Encoding: UTF-8)";
  const std::string paths = "in a path write / or \\\\ between folders";
  const std::string text = R"({"title": "a"})";
  const struct {
    std::string what, text;
    std::vector<std::string> faults;
  } cases[] = {
      {"UTF-16 little-endian with a byte order mark",
       "\xFF\xFE" + utf16(text, true),
       {notJson +
        "line 1, column 1: the file is saved as UTF-16 (\"Unicode\" in Notepad, "
        "little-endian, with a byte order mark); " +
        saveAsUtf8}},
      {"UTF-16 big-endian with a byte order mark",
       "\xFE\xFF" + utf16(text, false),
       {notJson +
        "line 1, column 1: the file is saved as UTF-16 (\"Unicode\" in Notepad, "
        "big-endian, with a byte order mark); " +
        saveAsUtf8}},
      {"UTF-16 little-endian without a byte order mark",
       utf16(text, true),
       {notJson +
        "line 1, column 1: the file is saved as UTF-16 (\"Unicode\" in Notepad, "
        "little-endian, without a byte order mark); " +
        saveAsUtf8}},
      {"UTF-16 big-endian without a byte order mark",
       utf16(text, false),
       {notJson +
        "line 1, column 1: the file is saved as UTF-16 (\"Unicode\" in Notepad, "
        "big-endian, without a byte order mark); " +
        saveAsUtf8}},
      {"GBK",
       "{\n  \"title\": \"\xBA\xBA\xBB\xAF\"}",
       {notJson +
        "line 2, column 13: a byte 0xBA that is not UTF-8: the file is saved in another "
        "encoding (ANSI, GBK, Shift-JIS, …); " +
        saveAsUtf8}},
      {"Shift-JIS after UTF-8",
       "{\"title\": \"汉\x83\x65\"}",
       {notJson +
        "line 1, column 13: a byte 0x83 that is not UTF-8: the file is saved in another "
        "encoding (ANSI, GBK, Shift-JIS, …); " +
        saveAsUtf8}},
      {"a single backslash before a letter of no escape",
       "{\n\"game_executable\": \"loader\\version.dll\"}",
       {"game_executable: line 2, column 27: \\v starts no JSON escape; " + paths +
        ", e.g. \"loader/version.dll\""}},
      {"a Windows path with single backslashes",
       "{\"archive\": \"C:\\Users\\组\\patch.xp3\"}",
       {"archive: line 1, column 16: \\U starts no JSON escape; " + paths +
        ", e.g. \"C:/Users/组/patch.xp3\""}},
      {"a backslash before a character beyond ASCII",
       "{\"files\": [{\"source\": \"a\\\\b\\汉.txt\", \"name\": \"x\"}]}",
       {"files[1].source: line 1, column 28: \\汉 starts no JSON escape; " + paths +
        ", e.g. \"a/b/汉.txt\""}},
      {"\\u without four digits",
       "{\"icon\": \"icons\\u12.ico\"}",
       {"icon: line 1, column 16: \\u starts no JSON escape here, as four hexadecimal digits must "
        "follow it; " +
        paths + ", e.g. \"icons\\u12.ico\""}},
      {"a backslash at the end of a line",
       "{\"icon\": \"a\\\n\"}",
       {"icon: line 1, column 12: \\ starts no JSON escape; " + paths}},
      {"a backslash in a text",
       "{\"title\": \"a\\qb\"}",
       {"title: line 1, column 13: \\q starts no JSON escape; " + paths +
        ", and \\\\ for a backslash in a text"}},
      {"a tab escape in a further file's name",
       "{\"files\": [{\"source\": \"a\", \"name\": \"plugin\\textrender.tpm\"}]}",
       {"files[1].name: line 1, column 43: \\t is a JSON escape that makes a tab in the name, not "
        "a backslash; " +
        paths + ", e.g. \"plugin/textrender.tpm\""}},
      {"control escapes in several paths and names",
       "{\"archive\": \"new\\new.xp3\",\n \"marker\": \"a\\bc.dll\",\n"
       " \"signing\": {\"pkcs12\": \"k\\\\ey\\rs.p12\", \"password_file\": \"p\\f.txt\"},\n"
       " \"output\": \"o.exe\", \"notice_text\": \"first\\nsecond\\tthird\"}",
       {"archive: line 1, column 17: \\n is a JSON escape that makes a line break in the name, not "
        "a backslash; " +
            paths + ", e.g. \"new/new.xp3\"",
        "marker: line 2, column 14: \\b is a JSON escape that makes a backspace in the name, not a "
        "backslash; " +
            paths + ", e.g. \"a/bc.dll\"",
        "signing.pkcs12: line 3, column 30: \\r is a JSON escape that makes a carriage return in "
        "the name, not a backslash; " +
            paths + ", e.g. \"k/ey/rs.p12\"",
        "signing.password_file: line 3, column 59: \\f is a JSON escape that makes a form feed in "
        "the name, not a backslash; " +
            paths + ", e.g. \"p/f.txt\""}},
      {"a trailing comma after the last key",
       "{\n  \"title\": \"a\",\n  \"output\": \"b.exe\",\n}",
       {notJson + "line 3, column 20: a comma after the last key: delete it (JSON takes none "
                  "before })"}},
      {"a trailing comma after the last item",
       "{\"files\": [{\"source\": \"a\", \"name\": \"a\"},\n  ]}",
       {notJson + "line 1, column 40: a comma after the last item of a list: delete it (JSON "
                  "takes none before ])"}},
      {"a missing comma between keys",
       "{\n  \"title\": \"a\"\n  \"output\": \"b.exe\"\n}",
       {notJson + "line 2, column 15: a comma is missing here, before the next key: write , "
                  "between keys"}},
      {"a missing comma after an object",
       "{\"version\": {\"product\": \"p\"} \"output\": \"o\"}",
       {notJson + "line 1, column 29: a comma is missing here, before the next key: write , "
                  "between keys"}},
      {"a missing comma between items",
       "{\"editions\": [{\"name\": \"a\", \"sha256\": \"b\"}\n {\"name\": \"c\"}]}",
       {notJson + "line 1, column 43: a comma is missing here, before the next item: write , "
                  "between the items of a list"}},
      {"a line comment",
       "{\n  \"title\": \"a\",  // the window's\n  \"output\": \"b.exe\"\n}",
       {notJson + "line 2, column 18: a comment (//): JSON has no comments; delete it"}},
      {"a block comment",
       "/* the release */ {\"title\": \"a\"}",
       {notJson + "line 1, column 1: a comment (/* */): JSON has no comments; delete it"}},
      {"a comment after the object",
       "{\"title\": \"a\"}\n// end",
       {notJson + "line 2, column 1: a comment (//): JSON has no comments; delete it"}},
      {"a text not closed on its line",
       "{\"title\": \"a,\n \"output\": \"b.exe\"}",
       {"title: line 1, column 14: a line break inside a text: close the text with \" on its "
        "line, or write \\n for a line break in it"}},
      {"a key in single quotes",
       "{'title': 'a'}",
       {notJson + "line 1, column 2: a key in single quotes: JSON takes only double quotes "
                  "(\"title\")"}},
      {"a key without quotes",
       "{\n title: \"a\"}",
       {notJson + "line 2, column 2: a key without quotes: write it in double quotes (\"title\")"}},
      {"a text in single quotes",
       "{\"title\": 'a'}",
       {"title: line 1, column 11: a text in single quotes: JSON takes only double quotes "
        "(\"…\")"}},
  };
  for (const auto& c : cases) {
    ReleaseSpec spec;
    const std::vector<ReleaseFileFault> faults = ReadReleaseText(c.text, folder_, &base_, &spec);
    std::vector<std::string> described;
    for (const ReleaseFileFault& fault : faults) described.push_back(Describe(fault));
    EXPECT_EQ(described, c.faults) << c.what;
  }
}

// Escapes that make control characters are fine where the key is no path or name, and a doubled
// backslash or a slash is a path's separator.
TEST_F(ReleaseFileTest, TakesEscapesWhereTheyAreMeant) {
  ReleaseSpec spec;
  const std::vector<ReleaseFileFault> faults =
      Read(R"({"notice_text": "a\nb\nc", "title": "\\ \/ \" \u6C49",
               "files": [{"source": "sub/../patch.xp3", "name": "plugin\\a\u0041.tpm"},
                         {"source": "./patch.xp3", "name": "fonts/b.ttf"}],
               "editions": [{"name": "tab\tname", "sha256": ")" +
               std::string(64, '0') + R"("}]})",
           true, &spec);
  ASSERT_EQ(faults.size(), 1u) << AllFaults(faults);
  // The reader's own rule for a text, not the path's.
  EXPECT_EQ(Describe(faults[0]),
            "editions[1].name: contains a control character (U+0009); it must be one line of text");
}

// The forum's address goes to the shell: a thread's address with its path, query and fragment is
// taken, and what could make the shell open something else, or split or end the address, is not.
TEST_F(ReleaseFileTest, TakesAForumAddressTheShellOpensAsItIs) {
  const std::string path = "https://bbs.example.org/" + std::string(476, 'a');
  ASSERT_EQ(path.size(), 500u);
  for (const std::string& forum : {
           std::string("https://bbs.example.org/forum.php?mod=viewthread&tid=123"),
           std::string("http://forum.example.org"),
           std::string("https://forum.example.org/"),
           std::string("https://bbs.example.org:8080/thread-123-1-1.html"),
           std::string("https://example.org:1/"),
           std::string("http://example.org:65535"),
           std::string("https://example.org/a/b?x=1&y=%E6%B1%89#page-2"),
           std::string("https://example.org?x=1"),
           std::string("https://example.org#top"),
           std::string("https://example.org/~group/(1)/[2]/a,b;c=d!$'*+:@"),
           std::string("https://a1.b-2.example"),
           path,
       }) {
    ReleaseSpec spec;
    const std::vector<ReleaseFileFault> faults = Read(json{{"forum", forum}}.dump(), true, &spec);
    EXPECT_TRUE(faults.empty()) << forum << AllFaults(faults);
    EXPECT_EQ(spec.forum, forum);
  }
  const std::string scheme =
      "forum: does not start with http:// or https:// (the program opens no other kind of "
      "address), e.g. https://bbs.example.org/forum.php?mod=viewthread&tid=123";
  const std::string cannotHold =
      ", which an address here cannot hold: blanks, quotes, <>\\^`{|}, control characters and "
      "characters outside ASCII are refused; write them as %XX";
  const std::string host = " (letters, digits, hyphens and dots, e.g. bbs.example.org)";
  const struct {
    std::string forum, fault;
  } bad[] = {
      {"", "forum: is empty"},
      {path + "b", "forum: is 501 characters long, over the limit of 500"},
      {"javascript:alert(1)", scheme},
      {"javascript://example.org/%0Aalert(1)", scheme},
      {"file:///C:/Windows/System32/calc.exe", scheme},
      {"ftp://example.org", scheme},
      {"HTTPS://example.org", scheme},
      {"bbs.example.org", scheme},
      {"https://", "forum: has no sound host name at character 9" + host},
      {"https:///path", "forum: has no sound host name at character 9" + host},
      {"https://-bad.example.org", "forum: has no sound host name at character 9" + host},
      {"https://bad-.example.org", "forum: has no sound host name at character 12" + host},
      {"https://example..org", "forum: has no sound host name at character 17" + host},
      {"https://example.org./", "forum: has no sound host name at character 21" + host},
      {"https://[::1]/", "forum: has no sound host name at character 9" + host},
      {"https://user@example.org",
       "forum: holds a user part (an @ before the host, at character 13), which could show one "
       "host and open another"},
      {"https://bbs.example.org:pass@evil.example/",
       "forum: holds a user part (an @ before the host, at character 29), which could show one "
       "host and open another"},
      {"https://example.org:0/",
       "forum: has a port that is not a number from 1 to 65535 (at "
       "character 20)"},
      {"https://example.org:65536",
       "forum: has a port that is not a number from 1 to 65535 (at "
       "character 20)"},
      {"https://example.org:/",
       "forum: has a port that is not a number from 1 to 65535 (at "
       "character 20)"},
      {"https://example.org:80:80",
       "forum: has a port that is not a number from 1 to 65535 (at "
       "character 23)"},
      {"https://example.org/a b", "forum: contains a blank (U+0020) at character 22" + cannotHold},
      {"https://exa mple.org", "forum: contains a blank (U+0020) at character 12" + cannotHold},
      {"https://example.org/\"&calc", "forum: contains '\"' (U+0022) at character 21" + cannotHold},
      {"https://example.org/a\\b", "forum: contains '\\' (U+005C) at character 22" + cannotHold},
      {"https://example.org/<x>", "forum: contains '<' (U+003C) at character 21" + cannotHold},
      {"https://example.org/\t", "forum: contains U+0009 at character 21" + cannotHold},
      {"https://example.org/帖子", "forum: contains U+5E16 at character 21" + cannotHold},
      {"https://例子.org", "forum: contains U+4F8B at character 9" + cannotHold},
      {"https://example.org/%zz",
       "forum: has a % at character 21 that two hexadecimal digits do not follow (write %25 for a "
       "% itself)"},
      {"https://example.org/%4",
       "forum: has a % at character 21 that two hexadecimal digits do not follow (write %25 for a "
       "% itself)"},
      {"https://example.org/100%",
       "forum: has a % at character 24 that two hexadecimal digits do not follow (write %25 for a "
       "% itself)"},
  };
  for (const auto& c : bad) {
    ReleaseSpec spec;
    const std::vector<ReleaseFileFault> faults = Read(json{{"forum", c.forum}}.dump(), true, &spec);
    ASSERT_EQ(faults.size(), 1u) << c.forum << AllFaults(faults);
    EXPECT_EQ(Describe(faults[0]), c.fault) << c.forum;
  }
}

// Reading goes on after a fault, so the author of a release file sees wrong values, unknown keys
// and missing keys together.
TEST_F(ReleaseFileTest, ReportsEveryFaultAtOnce) {
  ReleaseSpec spec;
  // Read without a base, so the keys left out are faults as well. The version object is given with
  // one bad part, which makes its other parts missing one by one.
  const std::vector<ReleaseFileFault> faults =
      Read(R"({"title": "", "forum": "ftp://x", "version": {"version": "1"}, "colour": 1})", false,
           &spec);
  // A set drops repeated keys and ignores order, so neither is checked here. The list below is a
  // sample: other missing keys, such as marker, may be reported too.
  std::set<std::string> keys;
  for (const ReleaseFileFault& fault : faults) keys.insert(fault.key);
  for (const char* key : {"title", "forum", "version.version", "colour", "archive", "output",
                          "version.company", "icon"}) {
    EXPECT_EQ(keys.count(key), 1u) << key << AllFaults(faults);
  }
  EXPECT_EQ(keys.count("signing"), 0u) << "signing is never required";
}

// A byte that is not UTF-8 has to come out as an ordinary syntax fault whose own text can still be
// shown.
TEST_F(ReleaseFileTest, ShowsAnInvalidByteAsNothingUnprintable) {
  ReleaseSpec spec;
  // The byte 0xFF cannot occur in UTF-8. It follows 12 characters, the opening brace to the a, and
  // so stands at column 13.
  const std::vector<ReleaseFileFault> faults = Read("{\"title\": \"a\xff\"}", true, &spec);
  ASSERT_EQ(faults.size(), 1u) << AllFaults(faults);
  EXPECT_EQ(faults[0].key, "");
  EXPECT_NE(faults[0].fault.find("not valid JSON: line 1, column 13"), std::string::npos)
      << faults[0].fault;
  // Decodes the message and looks for U+FFFD, the character that commonly stands in for broken
  // bytes; finding one would mean that the message shows the bad input.
  EXPECT_EQ(CodePoints(faults[0].fault).find(0xFFFD), std::u32string::npos) << faults[0].fault;
}

// Covers a path where nothing exists and one that is a folder. Both come back as a fault without a
// key, like syntax errors, and not as an exception.
TEST_F(ReleaseFileTest, RefusesAFileItCannotRead) {
  for (const char* name : {"absent.json", "sub"}) {
    ReleaseSpec spec;
    // Calls the reader directly because the fixture's Read would first write a good file.
    const std::vector<ReleaseFileFault> faults = ReadReleaseFile(folder_ / name, &base_, &spec);
    ASSERT_EQ(faults.size(), 1u) << name << AllFaults(faults);
    EXPECT_EQ(faults[0].key, "") << name;
    EXPECT_NE(faults[0].fault.find("the release file " + Shown(name) + " cannot be read: "),
              std::string::npos)
        << faults[0].fault;
  }
}

// What a hostile or mistaken file costs is bounded: each is refused with one line, at once.
TEST_F(ReleaseFileTest, RefusesWhatWouldCostWithoutBound) {
  const std::string hugeKey(4000000, 'k');
  struct Case {
    std::string what, text, key, fault;
  };
  const Case cases[] = {
      {"an unknown key of megabytes", "{\"" + hugeKey + "\": 1}",
       std::string(100, 'k') + "… (4000000 characters)", "likely a typo (the keys here are"},
      {"a long key that starts as a known one", "{\"title" + std::string(1000, 'x') + "\": 1}",
       "title" + std::string(95, 'x') + "… (1005 characters)", "likely a typo (the keys here are"},
      {"a key of megabytes given twice", "{\"" + hugeKey + "\": 1, \"" + hugeKey + "\": 2}",
       std::string(100, 'k') + "… (4000000 characters)", "is given more than once"},
  };
  for (const Case& c : cases) {
    ReleaseSpec spec;
    std::vector<ReleaseFileFault> faults =
        ReadReleaseText(WithCarried(c.text), folder_, &base_, &spec);
    // The key given twice is also unknown.
    if (faults.size() == 2 && faults[1].key == faults[0].key) faults.pop_back();
    ASSERT_EQ(faults.size(), 1u) << c.what;
    EXPECT_EQ(faults[0].key, c.key) << c.what;
    EXPECT_NE(faults[0].fault.find(c.fault), std::string::npos) << c.what << AllFaults(faults);
  }

  ReleaseSpec spec;
  const std::vector<ReleaseFileFault> faults =
      Read(Padded(WithCarried("{}"), kReleaseFileLimit + 1), true, &spec);
  ASSERT_EQ(faults.size(), 1u) << AllFaults(faults);
  EXPECT_EQ(faults[0].fault, "the release file " + Shown("release.json") +
                                 " cannot be read: is 1,048,577 bytes, over the limit of "
                                 "1,048,576 bytes");
}

TEST_F(ReleaseFileTest, AcceptsValuesAtTheEdges) {
  const std::string cases[] = {
      R"({"title": ")" + Repeated("汉", 100) + "\"}",
      R"({"notice_caption": ")" + Repeated("x", 100) + "\"}",
      R"({"missing_folder_text": "first line\nsecond line"})",
      R"({"notice_text": ")" + Repeated("字", 999) + "\\n\"}",
      R"({"version": {"product": ")" + Repeated("ü", 200) + "\"}}",
      R"({"version": {"version": "65535.65535.65535.65535"}})",
      R"({"version": {"version": "0.0.0.0"}})",
      R"({"archive_name": "PATCH.XP3", "game_executable_name": "GAME.Exe"})",
      R"({"marker": ")" + Repeated("\xF0\xA0\x80\x80", 127) + "a\"}",  // 255 UTF-16 units
      R"({"marker": "ｅｘｔｒａｎｓ.dll", "output": "Écran.exe"})",
      R"({"marker": "nully.dll", "output": "CONSOLE.exe"})",
      R"({"forum": "http://example.org"})",
      R"({"forum": "https://bbs.corvale-han.example.org"})",
      R"({"forum": "http://a1.b2.example"})",
      R"({"signing": {"pkcs12": "key.p12", "password_file": "password.txt",
          "timestamp_url": "http://timestamp.example.com/tsa?policy=1&x=%20"}})",
      "\xEF\xBB\xBF{}",
      // Brackets in a text are no nesting, an escaped quote no end of the text.
      R"({"title": "\")" + Repeated("[{", 45) + "\"}",
      R"({"version": {"version": "1.0.0.0"}, "editions": [{"name": "a", "sha256": ")" +
          std::string(64, 'f') + "\"}]}",
      // The file at its size limit.
      Padded(WithCarried("{}"), kReleaseFileLimit),
      // Without an archive its name is free for a file, and no game executable is needed.
      R"({"archive": null, "files": [{"source": "patch.xp3", "name": "patch.xp3"}]})",
      R"({"game_executable": null})",
      R"({"archive": null, "game_executable": null,
          "files": [{"source": "patch.xp3", "name": "a/b/c/d.txt", "removal": "keep"}]})",
      R"({"files": [{"source": "patch.xp3", "name": "plugin/textrender.tpm"},
                    {"source": "patch.xp3", "name": "plugin\\patchfont.ttf"},
                    {"source": "patch.xp3", "name": "version.dll", "removal": "delete"}]})",
      // Only meaningful with keep_originals, and taken either way.
      R"({"originals_folder": "Shared.originals"})",
      R"({"keep_originals": true, "originals_folder": "Saltmere.originals"})",
  };
  for (const std::string& text : cases) {
    ReleaseSpec spec;
    const std::vector<ReleaseFileFault> faults = Read(text, true, &spec);
    EXPECT_TRUE(faults.empty()) << text << AllFaults(faults);
  }
}

// Reads a file from the data folder with no base, so the values compared below can have come from
// nowhere but that file. Edit complete.json and this test together.
TEST_F(ReleaseFileTest, ReadsEveryKeyOfACompleteFileBesideItsFiles) {
  ReleaseSpec spec;
  const std::vector<ReleaseFileFault> faults =
      ReadReleaseFile(kDataFolder / "complete.json", nullptr, &spec);
  ASSERT_TRUE(faults.empty()) << AllFaults(faults);
  // The reader gives absolute paths without ".." levels, and the data folder's path may have
  // either form, so it is brought to the same one.
  const fs::path folder = fs::absolute(kDataFolder).lexically_normal();
  ReleaseSpec expected;
  // The source files are named differently from the installed names below, archive.xp3 against
  // data.xp3, so a reader that mixed up the two keys would fail.
  expected.archive = folder / "archive.xp3";
  expected.gameExecutable = folder / "game.exe";
  expected.archiveName = "data.xp3";
  expected.gameExecutableName = "Game.exe";
  expected.marker = "engine.dll";
  expected.title = "A Game — Translation Installer";
  expected.missingFolderText =
      "Run this program in the game's folder.\nIt looks for engine.dll there.";
  expected.noticeText = "For study only.";
  expected.noticeCaption = "Notice";
  expected.forum = "http://bbs.example-group.org";
  expected.picture = folder / "picture.jpg";
  expected.icon = folder / "icon.ico";
  // The last part of the number is 65535, the largest that fits in 16 bits.
  expected.version = {"Example Group",
                      "A Game Translation",
                      "Installs and removes the translation",
                      "© Example Group",
                      {2, 10, 0, 65535}};
  expected.output = "AGamePatch.exe";
  // Names come out with backslashes, and the two items differ in removal, so swapping the items or
  // ignoring the key would be noticed.
  expected.files = {{folder / "picture.jpg", "fonts\\title.jpg", Removal::kKeep},
                    {folder / "icon.ico", "plugin\\icon.ico", Removal::kDelete}};
  expected.keepOriginals = true;
  expected.originalsFolder = "AGame.originals";
  expected.signing = Signing{folder / "signing.p12", folder / "password.txt",
                             "http://timestamp.example.com/tsa?policy=1"};
  ExpectSameSpec(spec, expected);
}

// A release file over a base may leave out any key, and with none given the result has to equal
// the base in full.
TEST_F(ReleaseFileTest, AnEmptyObjectGivesTheBase) {
  ReleaseSpec spec;
  // Whatever the caller's spec held before must not shine through: the old title has to go, and
  // the signing it lacks has to arrive from the base.
  spec.title = "left over";
  spec.signing.reset();
  const std::vector<ReleaseFileFault> faults = Read("{}", true, &spec);
  ASSERT_TRUE(faults.empty()) << AllFaults(faults);
  ExpectSameSpec(spec, base_);
}

TEST_F(ReleaseFileTest, KeysGivenReplaceTheBaseAndAPartialVersionMerges) {
  ReleaseSpec spec;
  const std::vector<ReleaseFileFault> faults = Read(
      R"({"title": "New title", "archive": "patch.xp3",
          "version": {"product": "New product", "version": "2.3.4.5"}})",
      true, &spec);
  ASSERT_TRUE(faults.empty()) << AllFaults(faults);
  // Starting from the base and changing just what the text gives makes ExpectSameSpec check that
  // nothing else moved.
  ReleaseSpec expected = base_;
  expected.title = "New title";
  // A relative path in the text is resolved to the release file's folder. The installed name stays
  // the base's, as archive_name is not given.
  expected.archive = folder_ / "patch.xp3";
  expected.version.product = "New product";
  expected.version.number = {2, 3, 4, 5};
  ExpectSameSpec(spec, expected);
}

// Signing is not merged as the version is. An object has to bring both its key file and its
// password file, even over a base that has them, and null removes the signing altogether.
TEST_F(ReleaseFileTest, SigningIsReplacedWholeOrDropped) {
  struct Case {
    const char* what;
    std::string text;
    // Empty where the result should have no signing at all.
    std::optional<Signing> signing;
  };
  const Case cases[] = {
      {"null drops the base's", R"({"signing": null})", std::nullopt},
      {"without a time stamp",
       R"({"signing": {"pkcs12": "key.p12", "password_file": "password.txt"}})",
       Signing{folder_ / "key.p12", folder_ / "password.txt", ""}},
      {"with one",
       R"({"signing": {"pkcs12": "key.p12", "password_file": "password.txt",
           "timestamp_url": "https://ts.example.com"}})",
       Signing{folder_ / "key.p12", folder_ / "password.txt", "https://ts.example.com"}},
  };
  for (const Case& c : cases) {
    // ExpectSameSpec does not know which case it is checking; the trace adds the case's name to
    // any failure inside it.
    SCOPED_TRACE(c.what);
    ReleaseSpec spec;
    const std::vector<ReleaseFileFault> faults = Read(c.text, true, &spec);
    ASSERT_TRUE(faults.empty()) << AllFaults(faults);
    ReleaseSpec expected = base_;
    expected.signing = c.signing;
    ExpectSameSpec(spec, expected);
  }
}

// Follows editions and keep_originals through three states: absent everywhere, given in the file,
// and taken from or turned off over a base that has them.
TEST_F(ReleaseFileTest, ReadsTheOptionsOffUnlessGiven) {
  // Two digits make a byte, so this gives 16 bytes of 0x00 and then 16 of 0xFF; a digest read
  // backwards would fail on its first and last bytes.
  const std::string steam = std::string(32, '0') + std::string(32, 'F');
  // Mixes small and capital digits, which are both accepted. Digits 16 and 17, counted from 0, are
  // "AB" and make byte 8; the last two, "89", make byte 31.
  const std::string boxed = "0123456789abcdefABCDEF0123456789abcdef0123456789abcdef0123456789";
  ReleaseSpec spec;
  std::vector<ReleaseFileFault> faults = Read("{}", true, &spec);
  ASSERT_TRUE(faults.empty()) << AllFaults(faults);
  // Neither the text nor the base names any edition, so the list is empty, which stands for the
  // option being off.
  EXPECT_TRUE(spec.editions.empty());
  EXPECT_FALSE(spec.keepOriginals);

  // Written through json, which takes care of the quoting; the names hold characters outside ASCII
  // and have to come back unchanged.
  faults = Read(
      json{{"editions",
            {{{"name", "Steam 版"}, {"sha256", steam}}, {{"name", "盒装版"}, {"sha256", boxed}}}},
           {"keep_originals", true}}
          .dump(),
      true, &spec);
  ASSERT_TRUE(faults.empty()) << AllFaults(faults);
  // Fatal, as the checks below index both editions.
  ASSERT_EQ(spec.editions.size(), 2u);
  EXPECT_EQ(spec.editions[0].name, "Steam 版");
  EXPECT_EQ(spec.editions[0].sha256[0], 0x00);
  EXPECT_EQ(spec.editions[0].sha256[31], 0xFF);
  EXPECT_EQ(spec.editions[1].name, "盒装版");
  EXPECT_EQ(spec.editions[1].sha256[0], 0x01);
  EXPECT_EQ(spec.editions[1].sha256[8], 0xAB);
  EXPECT_EQ(spec.editions[1].sha256[31], 0x89);
  EXPECT_TRUE(spec.keepOriginals);

  // Over a base that has them: left out they stay, an empty list and false turn them off.
  base_ = spec;
  // base_ now carries both options, and leaving the keys out has to keep them.
  faults = Read("{}", true, &spec);
  ASSERT_TRUE(faults.empty()) << AllFaults(faults);
  EXPECT_EQ(spec.editions.size(), 2u);
  EXPECT_TRUE(spec.keepOriginals);
  // An empty list and false are values like any other and replace the base's, which makes them the
  // way to switch an inherited option off.
  faults = Read(R"({"editions": [], "keep_originals": false})", true, &spec);
  ASSERT_TRUE(faults.empty()) << AllFaults(faults);
  EXPECT_TRUE(spec.editions.empty());
  EXPECT_FALSE(spec.keepOriginals);
}

// Follows the list of further files from the text to the order of installation, and then through a
// base that already has such a list.
TEST_F(ReleaseFileTest, ReadsFurtherFilesWithTheirNamesAsWindowsWritesThem) {
  // The sources lie in a folder of their own, so the source path and the installed name have
  // nothing in common but what the text says.
  WriteFile(folder_ / "src/textrender.dll", "placeholder");
  WriteFile(folder_ / "src/font.ttf", "placeholder");
  ReleaseSpec spec;
  // The names use a slash, a backslash and both mixed, and the three items leave removal out, keep
  // and delete.
  std::vector<ReleaseFileFault> faults = Read(
      R"({"archive": null, "files": [
           {"source": "src/textrender.dll", "name": "plugin/textrender.tpm"},
           {"source": "src/font.ttf", "name": "fonts\\sub/patchfont.ttf", "removal": "keep"},
           {"source": "patch.xp3", "name": "patch2.xp3", "removal": "delete"}]})",
      true, &spec);
  ASSERT_TRUE(faults.empty()) << AllFaults(faults);
  // null takes the archive away although the base has one; the game executable, which is not
  // mentioned, stays the base's.
  EXPECT_FALSE(spec.archive.has_value());
  EXPECT_EQ(spec.gameExecutable, base_.gameExecutable);
  ASSERT_EQ(spec.files.size(), 3u);
  EXPECT_EQ(spec.files[0].source, folder_ / "src/textrender.dll");
  // Slashes are turned into backslashes, so later code meets one separator and not two.
  EXPECT_EQ(spec.files[0].name, "plugin\\textrender.tpm");
  // Without a removal key a file is deleted at removal; keeping it has to be asked for.
  EXPECT_EQ(spec.files[0].removal, Removal::kDelete);
  EXPECT_EQ(spec.files[1].source, folder_ / "src/font.ttf");
  EXPECT_EQ(spec.files[1].name, "fonts\\sub\\patchfont.ttf");
  EXPECT_EQ(spec.files[1].removal, Removal::kKeep);
  EXPECT_EQ(spec.files[2].name, "patch2.xp3");
  EXPECT_EQ(spec.files[2].removal, Removal::kDelete);
  // Installed in this order: the files, then the game executable; no archive.
  const std::vector<PayloadFile> installed = InstalledFiles(spec);
  // Three files and the game executable. The check is fatal because entry 3 is read below.
  ASSERT_EQ(installed.size(), 4u);
  EXPECT_EQ(installed[0].name, "plugin\\textrender.tpm");
  EXPECT_EQ(installed[3].name, "Tarnwick.exe");
  // The game executable is kept at removal, unlike a further file that says nothing about it.
  EXPECT_EQ(installed[3].removal, Removal::kKeep);

  // Over a base that has them: left out they stay, given they replace the base's list.
  base_ = spec;
  // The base now has three files and no archive, and both have to carry over: an absent archive is
  // inherited just as a present one is.
  faults = Read("{}", true, &spec);
  ASSERT_TRUE(faults.empty()) << AllFaults(faults);
  EXPECT_EQ(spec.files.size(), 3u);
  EXPECT_FALSE(spec.archive.has_value());
  // An empty list replaces the three files. No archive_name is given and none is reported missing,
  // so the base must have kept its name while it had no archive.
  faults = Read(R"({"archive": "patch.xp3", "files": []})", true, &spec);
  ASSERT_TRUE(faults.empty()) << AllFaults(faults);
  EXPECT_TRUE(spec.files.empty());
  EXPECT_EQ(spec.archive, folder_ / "patch.xp3");
}

// The program writes each file first as "<name>.<8 hex digits>.installing", 20 UTF-16 units
// longer, and NTFS allows 255 in one level: a name the program writes has 235 at most. Folders,
// the folder of originals and names only looked for are made or read as they are.
TEST_F(ReleaseFileTest, LeavesRoomForTheTemporaryInEachNameTheProgramWrites) {
  const std::string kWide = "\xF0\xA0\x80\x80";  // 𠀀, past U+FFFF: two units
  const auto files = [](const std::string& name) {
    return json{{"files", {{{"source", "patch.xp3"}, {"name", name}}}}}.dump();
  };
  const struct {
    std::string what, text, key;  // key: the one at fault, "" where the release is taken
  } cases[] = {
      {"the archive's name at the limit",
       json{{"archive_name", Repeated("汉", 231) + ".xp3"}}.dump(), ""},
      {"the archive's name one over", json{{"archive_name", Repeated("汉", 232) + ".xp3"}}.dump(),
       "archive_name"},
      {"an archive's name not carried",
       json{{"archive", nullptr}, {"archive_name", Repeated("汉", 251) + ".xp3"}}.dump(), ""},
      {"the game's name at the limit",
       json{{"game_executable_name", Repeated(kWide, 115) + "a.exe"}}.dump(), ""},
      {"the game's name one over",
       json{{"game_executable_name", Repeated(kWide, 115) + "ab.exe"}}.dump(),
       "game_executable_name"},
      {"the name of a game not carried, which the program only looks for",
       json{{"game_executable", nullptr}, {"game_executable_name", Repeated(kWide, 125) + "a.exe"}}
           .dump(),
       ""},
      {"a file's name at the limit", files(Repeated("汉", 235)), ""},
      {"a file's name one over", files(Repeated("汉", 236)), "files[1].name"},
      {"a file's name of wide characters at the limit", files("a" + Repeated(kWide, 117)), ""},
      {"a file's name of wide characters one over", files(Repeated(kWide, 118)), "files[1].name"},
      {"a file's name in folders at the limit",
       files(Repeated("汉", 255) + "/" + Repeated(kWide, 127) + "a/" + Repeated("汉", 235)), ""},
      {"a file's name in a folder one over", files("plugin/" + Repeated("字", 236)),
       "files[1].name"},
      {"a folder of originals at the limit",
       json{{"keep_originals", true}, {"originals_folder", Repeated("汉", 255)}}.dump(), ""},
  };
  for (const auto& c : cases) {
    ReleaseSpec spec;
    const std::vector<ReleaseFileFault> faults = Read(c.text, true, &spec);
    if (c.key.empty()) {
      EXPECT_TRUE(faults.empty()) << c.what << AllFaults(faults);
      continue;
    }
    ASSERT_EQ(faults.size(), 1u) << c.what << AllFaults(faults);
    EXPECT_EQ(faults[0].key, c.key) << c.what;
    EXPECT_NE(faults[0].fault.find("236 UTF-16 units long, over the limit of 235 for a file the "
                                   "patch writes: it writes the file first as "
                                   "\"<name>.<8 hex digits>.installing\", 20 units longer, and "
                                   "Windows allows 255; give the file a shorter name"),
              std::string::npos)
        << c.what << AllFaults(faults);
  }
}

// Names NTFS takes for one file are one name to the release too; names it tells apart are not.
TEST_F(ReleaseFileTest, ComparesTheNamesOfTheReleaseAsNtfsDoes) {
  const struct {
    std::string first, second, fault;  // fault: the second's, empty where both are taken
  } cases[] = {
      {"Č.txt", "č.txt", "is the same file name as files[1].name (\"Č.txt\"), letter case aside"},
      {"ά.txt", "Ά.txt", "is the same file name as"},
      {"ґ/a.txt", "Ґ", "is the name of a folder that files[1].name (\"ґ\\\\a.txt\") lies in"},
      {"ǆ.dll", "Ǆ.dll", "is the same file name as"},
      {"ǅ.dll", "ǆ.dll", "is the same file name as"},  // ǅ's simple upper case is Ǆ
      {"ⅰ/a.txt", "Ⅰ/b.txt", ""},                      // one folder, two files
      {"ⅰ.txt", "Ⅰ.txt", "is the same file name as"},
      {"ԱՐ.txt", "ար.txt", "is the same file name as"},
      {"ß.txt", "ẞ.txt", ""},
      {"ß.txt", "SS.txt", ""},
      {"\xF0\x90\x90\x80.txt", "\xF0\x90\x90\xA8.txt", ""},  // Deseret, past U+FFFF
      {"ﬀ.txt", "FF.txt", ""},
  };
  for (const auto& c : cases) {
    const json release = {{"files",
                           {{{"source", "patch.xp3"}, {"name", c.first}},
                            {{"source", "patch.xp3"}, {"name", c.second}}}}};
    ReleaseSpec spec;
    const std::vector<ReleaseFileFault> faults = Read(release.dump(), true, &spec);
    if (c.fault.empty()) {
      EXPECT_TRUE(faults.empty()) << c.first << " / " << c.second << AllFaults(faults);
      continue;
    }
    ASSERT_EQ(faults.size(), 1u) << c.first << " / " << c.second << AllFaults(faults);
    EXPECT_EQ(faults[0].key, "files[2].name");
    EXPECT_NE(faults[0].fault.find(c.fault), std::string::npos) << AllFaults(faults);
  }
  // The program's own names too: the archive's over the base's, in Cyrillic.
  const json release = {{"archive_name", "ПАТЧ.xp3"},
                        {"files", {{{"source", "patch.xp3"}, {"name", "патч.XP3"}}}}};
  ReleaseSpec spec;
  const std::vector<ReleaseFileFault> faults = Read(release.dump(), true, &spec);
  ASSERT_EQ(faults.size(), 1u) << AllFaults(faults);
  EXPECT_EQ(faults[0].key, "files[1].name");
}

// With keep_originals, the longest record the release can write (each file kept and written,
// each of their folders made) takes half of the 1 MiB the program reads back at most.
TEST_F(ReleaseFileTest, BoundsTheRecordOfOriginalsToHalfWhatTheProgramReads) {
  // The base carries patch.xp3 and Tarnwick.exe; 998 files lie in one folder, spelt "Ǆ" and
  // "ǆ" by turns: one "made" line. A file's two lines are "kept <64> NAME\n", "wrote <64> NAME\n".
  const auto fileLines = [](size_t nameBytes) { return 71 + 72 + 2 * nameBytes; };
  const size_t fixed = fileLines(9) + fileLines(12) + std::string("made Ǆ\n").size();
  const size_t fileCount = 998, folderBytes = std::string("Ǆ\\").size();
  // Names of 6 digits and letters in the folder, as long as the half allows, the rest on the last.
  const size_t half = 512 * 1024, perFile = (half - fixed) / fileCount;
  ASSERT_EQ((perFile - fileLines(folderBytes)) % 2, 0u);
  const size_t nameBytes = (perFile - fileLines(folderBytes)) / 2;
  const size_t lastExtra = (half - fixed - perFile * fileCount) / 2;
  ASSERT_EQ(fixed + perFile * fileCount + 2 * lastExtra, half);
  const auto release = [&](size_t extra, bool keep) {
    json files = json::array();
    for (size_t i = 0; i < fileCount; ++i) {
      char digits[8];
      std::snprintf(digits, sizeof digits, "%06zu", i);
      const size_t length = nameBytes + (i + 1 == fileCount ? lastExtra + extra : 0);
      files.push_back(
          {{"source", "patch.xp3"},
           {"name", std::string(i % 2 ? "ǆ/" : "Ǆ/") + digits + std::string(length - 6, 'x')}});
    }
    return json{{"keep_originals", keep}, {"files", files}}.dump();
  };
  ReleaseSpec spec;
  std::vector<ReleaseFileFault> faults = Read(release(0, true), true, &spec);
  EXPECT_TRUE(faults.empty()) << AllFaults(faults);
  faults = Read(release(1, true), true, &spec);
  ASSERT_EQ(faults.size(), 1u) << AllFaults(faults);
  EXPECT_EQ(faults[0].key, "files");
  EXPECT_EQ(faults[0].fault,
            "with keep_originals the record of originals (BrindlemoorPatch.originals\\record.txt) "
            "could grow to 524290 bytes, over the limit of 524288 (half of the 1048576 bytes the "
            "patch reads back; the rest is room for another release's lines in a shared record): "
            "use shorter names or fewer files");
  // Without originals there is no record.
  faults = Read(release(1, false), true, &spec);
  EXPECT_TRUE(faults.empty()) << AllFaults(faults);
}

// What a release installs is never the base's: a file that leaves out the archive or the game
// executable is refused, with what to write, over a base that has both.
TEST_F(ReleaseFileTest, TheArchiveAndTheGameExecutableAreNamedInEveryFile) {
  const std::string archiveFault =
      "archive: not given; name the patch's archive (.xp3) the release installs, or write "
      "\"archive\": null for a release without one";
  const std::string gameFault =
      "game_executable: not given; name the game program the patch installs, or write "
      "\"game_executable\": null to keep the player's own";
  const struct {
    std::string text;
    std::vector<std::string> faults;
  } cases[] = {
      {R"({"output": "Release.exe"})", {archiveFault, gameFault}},
      {"{}", {archiveFault, gameFault}},
      {R"({"archive": "patch.xp3"})", {gameFault}},
      {R"({"archive": null, "files": [{"source": "patch.xp3", "name": "a.txt"}]})", {gameFault}},
      {R"({"game_executable": "Tarnwick.exe"})", {archiveFault}},
      {R"({"game_executable": null})", {archiveFault}},
  };
  for (const auto& c : cases) {
    const fs::path file = folder_ / "release.json";
    WriteFile(file, c.text);
    ReleaseSpec spec;
    const std::vector<ReleaseFileFault> faults = ReadReleaseFile(file, &base_, &spec);
    std::vector<std::string> described;
    for (const ReleaseFileFault& fault : faults) described.push_back(Describe(fault));
    EXPECT_EQ(described, c.faults) << c.text;
  }
}

// The keys a file leaves out that take the base's values are told, so a group sees which of its
// release's texts and files are this game's.
TEST_F(ReleaseFileTest, TellsTheKeysThatTookTheBasesValues) {
  const fs::path file = folder_ / "release.json";
  WriteFile(file, R"({"archive": null, "game_executable": "Tarnwick.exe", "title": "T",
                      "version": {"company": "C"}})");
  ReleaseSpec spec;
  std::vector<std::string> defaulted = {"left over"};
  std::vector<ReleaseFileFault> faults = ReadReleaseFile(file, &base_, &spec, &defaulted);
  ASSERT_TRUE(faults.empty()) << AllFaults(faults);
  EXPECT_EQ(defaulted,
            (std::vector<std::string>{"game_executable_name", "marker", "missing_folder_text",
                                      "notice_text", "notice_caption", "forum", "picture", "icon",
                                      "version.product", "version.description", "version.copyright",
                                      "version.version", "output", "signing"}));

  // The base's options and further files, where it has them, are told too; the archive's name
  // is once the archive is carried.
  base_.keepOriginals = true;
  base_.files = {{folder_ / "patch.xp3", "a.txt", Removal::kDelete}};
  base_.editions = {Edition{"Base", {}}};
  WriteFile(file, WithCarried(Complete().dump()));
  faults = ReadReleaseFile(file, &base_, &spec, &defaulted);
  ASSERT_TRUE(faults.empty()) << AllFaults(faults);
  EXPECT_EQ(defaulted,
            (std::vector<std::string>{"signing", "editions", "keep_originals", "files"}));

  json release = Complete();
  release.erase("archive_name");
  release.erase("version");
  WriteFile(file, release.dump());
  faults = ReadReleaseFile(file, &base_, &spec, &defaulted);
  ASSERT_TRUE(faults.empty()) << AllFaults(faults);
  EXPECT_EQ(defaulted, (std::vector<std::string>{"archive_name", "version", "signing", "editions",
                                                 "keep_originals", "files"}));

  // Read alone, a file takes nothing.
  faults = ReadReleaseFile(file, nullptr, &spec, &defaulted);
  EXPECT_FALSE(faults.empty());
  WriteFile(file, Complete().dump());
  faults = ReadReleaseFile(file, nullptr, &spec, &defaulted);
  ASSERT_TRUE(faults.empty()) << AllFaults(faults);
  EXPECT_TRUE(defaulted.empty());
}

// Separates null, which says that a part is not carried, from a key left out, which takes the
// base's value or, without a base, is a fault.
TEST_F(ReleaseFileTest, ANullArchiveOrGameExecutableIsCarriedNot) {
  json release = Complete();
  // Assigning nullptr stores a JSON null and keeps the key; erase below removes the key itself.
  release["archive"] = nullptr;
  release.erase("archive_name");
  ReleaseSpec spec;
  // Read without a base: a null archive needs no archive_name, so erasing the name causes no
  // fault.
  std::vector<ReleaseFileFault> faults = Read(release.dump(), false, &spec);
  ASSERT_TRUE(faults.empty()) << AllFaults(faults);
  EXPECT_FALSE(spec.archive.has_value());
  EXPECT_EQ(spec.gameExecutable, folder_ / "Tarnwick.exe");

  faults = Read(R"({"game_executable": null, "keep_originals": true})", true, &spec);
  ASSERT_TRUE(faults.empty()) << AllFaults(faults);
  EXPECT_FALSE(spec.gameExecutable.has_value());
  // The name survives though the program is not carried; it still bars a further file from using
  // the same name.
  EXPECT_EQ(spec.gameExecutableName, "Tarnwick.exe");
  // Made from the output's name with .exe replaced by .originals, as no originals_folder is given.
  EXPECT_EQ(OriginalsFolderOf(spec), "BrindlemoorPatch.originals");

  // A base without an archive gives no name for the one a release file adds.
  base_.archive.reset();
  // Clears the name as well, so the base offers nothing to install a newly added archive under.
  base_.archiveName.clear();
  // Adding an archive makes its name required, even over a base: the fault stands under
  // archive_name, not under archive.
  faults = Read(R"({"archive": "patch.xp3"})", true, &spec);
  ASSERT_EQ(faults.size(), 1u) << AllFaults(faults);
  EXPECT_EQ(Describe(faults[0]), "archive_name: is missing");
  faults = Read(R"({"archive": "patch.xp3", "archive_name": "patch2.xp3"})", true, &spec);
  ASSERT_TRUE(faults.empty()) << AllFaults(faults);
  EXPECT_EQ(spec.archiveName, "patch2.xp3");
}

// Tests the limit of 1000 installed files from both sides; the archive and the game executable
// count towards it.
TEST_F(ReleaseFileTest, CarriesAsManyFilesAsTheProgramReads) {
  // Starts as an explicit empty list, to which the items are added one at a time.
  json release = {{"files", json::array()}};
  for (int i = 0; i < 998; ++i)
    release["files"].push_back({{"source", "patch.xp3"}, {"name", "f" + std::to_string(i)}});
  ReleaseSpec spec;
  std::vector<ReleaseFileFault> faults = Read(release.dump(), true, &spec);
  ASSERT_TRUE(faults.empty()) << AllFaults(faults);
  // 998 listed files, the archive and the game executable make exactly 1000. All the files share
  // one source, which is allowed as long as their names differ.
  EXPECT_EQ(InstalledFiles(spec).size(), 1000u);
  // The 999th file brings the total to 1001, and the fault goes to the list as a whole and not to
  // its last item.
  release["files"].push_back({{"source", "patch.xp3"}, {"name", "one more"}});
  faults = Read(release.dump(), true, &spec);
  ASSERT_EQ(faults.size(), 1u) << AllFaults(faults);
  EXPECT_EQ(faults[0].key, "files");
  // Without the archive there is room for it.
  release["archive"] = nullptr;
  // Without the archive, 999 files and the game executable come to 1000 again.
  faults = Read(release.dump(), true, &spec);
  EXPECT_TRUE(faults.empty()) << AllFaults(faults);
}

// The folder of originals is either given by name or made from the output's name.
TEST_F(ReleaseFileTest, TakesTheFolderOfOriginalsGivenOrTheOutputs) {
  ReleaseSpec spec;
  std::vector<ReleaseFileFault> faults = Read(R"({"keep_originals": true})", true, &spec);
  ASSERT_TRUE(faults.empty()) << AllFaults(faults);
  EXPECT_EQ(OriginalsFolderOf(spec), "BrindlemoorPatch.originals");
  // A given name is taken as it stands, with nothing appended to it.
  faults = Read(R"({"keep_originals": true, "originals_folder": "译者.originals"})", true, &spec);
  ASSERT_TRUE(faults.empty()) << AllFaults(faults);
  EXPECT_EQ(OriginalsFolderOf(spec), "译者.originals");
}

TEST_F(ReleaseFileTest, ResolvesPathsAgainstTheFilesFolderNotTheCurrentOne) {
  // The current folder holds a file of the same relative name; the release file's does not.
  WriteFile(folder_ / "elsewhere/files/patch.xp3", "decoy");
  WriteFile(folder_ / "elsewhere/only-here.jpg", "decoy");
  WriteFile(folder_ / "release/files/patch.xp3", "placeholder");
  WriteFile(folder_ / "shared/program.ico", "placeholder");
  const fs::path file = folder_ / "release/release.json";
  WriteFile(file,
            WithCarried(R"({"archive": "files/patch.xp3", "icon": "../shared/./program.ico"})"));
  {
    CurrentFolder current(folder_ / "elsewhere");
    ReleaseSpec spec;
    const std::vector<ReleaseFileFault> faults = ReadReleaseFile(file, &base_, &spec);
    ASSERT_TRUE(faults.empty()) << AllFaults(faults);
    EXPECT_EQ(spec.archive, folder_ / "release/files/patch.xp3");
    EXPECT_EQ(spec.icon, folder_ / "shared/program.ico");
    EXPECT_TRUE(spec.archive->is_absolute());
  }
  WriteFile(file, WithCarried(R"({"picture": "only-here.jpg"})"));
  {
    CurrentFolder current(folder_ / "elsewhere");
    ReleaseSpec spec;
    const std::vector<ReleaseFileFault> faults =
        ReadReleaseFile(fs::relative(file, folder_ / "elsewhere"), &base_, &spec);
    ASSERT_EQ(faults.size(), 1u) << AllFaults(faults);
    EXPECT_EQ(Describe(faults[0]),
              "picture: names a file that does not exist: " + Shown("release/only-here.jpg"));
  }
}

// Uses Chinese and Japanese for the folder, the release file, the sources and the installed names,
// so UTF-8 has to survive both the file system and the JSON.
TEST_F(ReleaseFileTest, TakesChineseAndJapaneseNamesAndFolders) {
  // The name also has a space in it. u8path takes the bytes as UTF-8 whatever the platform's own
  // encoding is.
  const fs::path folder = folder_ / fs::u8path("汉化 パッチ");
  for (const char* name : {"补丁.xp3", "ゲーム.exe", "背景.jpg", "图标.ico"}) {
    WriteFile(folder / fs::u8path(name), "placeholder");
  }
  json release = Complete();
  release["archive"] = "补丁.xp3";
  // Differs from the source's name, 补丁.xp3, so the two cannot be confused unnoticed.
  release["archive_name"] = "汉化补丁.xp3";
  release["game_executable"] = "ゲーム.exe";
  release["game_executable_name"] = "ゲーム.exe";
  release["marker"] = "パッチ.dll";
  release["picture"] = "背景.jpg";
  release["icon"] = "图标.ico";
  // The required extension is matched without regard to case, and the name is kept as written.
  release["output"] = "安装程序.EXE";
  const fs::path file = folder / fs::u8path("发布.json");
  WriteFile(file, release.dump());
  ReleaseSpec spec;
  const std::vector<ReleaseFileFault> faults = ReadReleaseFile(file, nullptr, &spec);
  ASSERT_TRUE(faults.empty()) << AllFaults(faults);
  EXPECT_EQ(spec.archive, folder / fs::u8path("补丁.xp3"));
  // Compared as UTF-8 text as well, which shows the bytes of the name unchanged.
  EXPECT_EQ(spec.gameExecutable->u8string(), (folder / fs::u8path("ゲーム.exe")).u8string());
  EXPECT_EQ(spec.archiveName, "汉化补丁.xp3");
  EXPECT_EQ(spec.gameExecutableName, "ゲーム.exe");
  EXPECT_EQ(spec.marker, "パッチ.dll");
  EXPECT_EQ(spec.output, "安装程序.EXE");
}

TEST(ReleaseFile, DescribesAFaultWithItsKey) {
  // The key goes in front with a colon. A fault of the file as a whole has an empty key, and then
  // the text stands alone, with no colon left over.
  EXPECT_EQ(Describe({"version.version", "is empty"}), "version.version: is empty");
  EXPECT_EQ(Describe({"", "the release file is not valid JSON"}),
            "the release file is not valid JSON");
}

// This game's release file, read on its own beside the files the build places there.
TEST_F(ReleaseFileTest, ThisGamesReleaseFileIsCompleteAndSound) {
  // Rebuilds the layout of the app folder inside the test's own folder, so nothing is written to
  // the source tree.
  fs::create_directory(folder_ / "app");
  // These are the real files, copied, so an edit to this game's release.json that breaks it fails
  // here.
  for (const char* name : {"release.json", "background.jpg", "program.ico"}) {
    fs::copy_file(kSourceFolder / "app" / name, folder_ / "app" / name,
                  fs::copy_options::overwrite_existing);
  }
  // The archive and the game executable are not copied from the sources; placeholders are enough,
  // as reading the release file checks that they exist and not what they hold.
  WriteFile(folder_ / "app/patch.xp3", "placeholder");
  WriteFile(folder_ / "app/Tarnwick.exe", "placeholder");
  ReleaseSpec spec;
  const std::vector<ReleaseFileFault> faults =
      ReadReleaseFile(folder_ / "app/release.json", nullptr, &spec);
  // With no base to fall back on, a key missing from the real file would be reported here.
  ASSERT_TRUE(faults.empty()) << AllFaults(faults);
  EXPECT_EQ(spec.archive, folder_ / "app/patch.xp3");
  EXPECT_EQ(spec.picture, folder_ / "app/background.jpg");
  EXPECT_EQ(spec.archiveName, "patch.xp3");
  EXPECT_EQ(spec.gameExecutableName, "Tarnwick.exe");
  EXPECT_EQ(spec.marker, "extrans.dll");
  EXPECT_EQ(spec.output, "BrindlemoorPatch.exe");
  // The extra parentheses keep the commas in the type and the list from being taken as separate
  // macro arguments.
  EXPECT_EQ(spec.version.number, (std::array<std::uint16_t, 4>{1, 0, 0, 0}));
  // This game's file gives no signing, and reading it with no base must not produce one.
  EXPECT_FALSE(spec.signing.has_value());

  // The texts this game's players see, exactly.
  EXPECT_EQ(spec.title, "Brindlemoor～Velloran～ 汉化安装卸载程序 ByQuillfen");
  EXPECT_EQ(spec.missingFolderText, "本程序需要《Brindlemoor》的游戏目录下才能够运行");
  EXPECT_EQ(spec.noticeText, "本补丁仅供学习交流使用，请于下载24后删除~！");
  EXPECT_EQ(spec.noticeCaption, "说明什么的");
  EXPECT_EQ(spec.forum, "https://forum.example.org");
  EXPECT_EQ(spec.version.company, "Corvale汉化组");
  EXPECT_EQ(spec.version.product, "Brindlemoor 汉化安装卸载程序");
  EXPECT_EQ(spec.version.description, "Corvale汉化组");
  EXPECT_EQ(spec.version.copyright, "© Corvale汉化组 Quillfen");
}

// BareFileNameFault returns an empty text for a sound name and otherwise says what is wrong with
// it.
TEST(ReleaseFileNames, TellsWhatKeepsANameFromAWindowsFolder) {
  struct Case {
    std::string name, fault;  // fault: a part of the fault expected, empty for a sound name
  };
  // The sound names are near misses: a digit makes a device of COM and LPT but not of NUL, COM10
  // has one digit too many, and a.nul has the device name as its extension. Length counts UTF-16
  // units: 127 characters of two units and an x are 255 and pass, while 128 of them are 256 and do
  // not.
  const Case cases[] = {
      {"patch.xp3", ""},
      {"汉化补丁.xp3", ""},
      {"ゲーム.exe", ""},
      {" leading space.txt", ""},
      {"CONSOLE", ""},
      {"nul1.txt", ""},
      {"COM10", ""},
      {"a.nul", ""},
      {Repeated("x", 255), ""},
      {Repeated("\xF0\xA0\x80\x80", 127) + "x", ""},
      {"", "is empty"},
      {".", "\".\" and \"..\" name folders"},
      {"..", "\".\" and \"..\" name folders"},
      {"a/b", "it contains '/'"},
      {"a\\b", "it contains '\\'"},
      {"tab\there", "control character (U+0009)"},
      {"a\x7F", "control character (U+007F)"},
      {"name.", "ends in a dot or a space"},
      {"name ", "ends in a dot or a space"},
      {Repeated("x", 256), "256 UTF-16 units long"},
      {Repeated("\xF0\xA0\x80\x80", 128), "256 UTF-16 units long"},
  };
  for (const Case& c : cases) {
    const std::string fault = BareFileNameFault(c.name);
    // A sound name needs its own branch, because looking for an empty part would succeed in any
    // message.
    if (c.fault.empty()) {
      EXPECT_EQ(fault, "") << c.name;
    } else {
      EXPECT_NE(fault.find(c.fault), std::string::npos) << c.name << ": " << fault;
    }
  }
  // Each of these characters stands inside an otherwise sound name, so nothing else can be the
  // reason for refusing it.
  for (const char c : std::string("<>:\"|?*")) {
    const std::string name = std::string("a") + c + "b.txt";
    EXPECT_NE(BareFileNameFault(name).find(std::string("it contains '") + c + "'"),
              std::string::npos)
        << name;
  }
  // Device names count in any letter case, with an extension or several, with a space before the
  // dot, and with a superscript digit as well as a plain one.
  for (const char* device :
       {"CON", "prn", "Aux", "NUL", "com1", "COM9", "LPT1", "lpt9", "COM0", "LPT0", "COM\u00B9",
        "LPT\u00B3", "CONIN$", "conout$", "nul.txt", "CON.tar.gz", "nul .txt", "PRN.", "aux "}) {
    // Checks just the common part of the message, since "PRN." and "aux " also end in a dot or a
    // space and may be refused for that.
    EXPECT_NE(BareFileNameFault(device).find("is not a bare Windows file name"), std::string::npos)
        << device;
  }
  // These have no other fault, so here the message has to give the device name as the reason.
  for (const char* device : {"CON", "nul.txt", "COM\u00B9", "conout$", "nul .txt"}) {
    EXPECT_NE(BareFileNameFault(device).find("reserved device name"), std::string::npos) << device;
  }
}

TEST(ReleaseFileNames, ComparesNamesAsWindowsDoes) {
  struct Case {
    const char *a, *b;
    bool same;
  };
  const Case cases[] = {
      {"patch.xp3", "PATCH.XP3", true},
      {"Tarnwick.exe", "tarnwick.EXE", true},
      {"école.exe", "ÉCOLE.exe", true},
      {"ÿ.txt", "Ÿ.txt", true},
      {"σς", "ΣΣ", true},
      {"патч.dll", "ПАТЧ.DLL", true},
      {"ёж", "ЁЖ", true},
      {"ｒｅｌ.exe", "ＲＥＬ.exe", true},
      {"汉化.exe", "汉化.exe", true},
      {"Č.txt", "č.txt", true},
      {"ά", "Ά", true},
      {"ґ", "Ґ", true},
      {"ǆ", "Ǆ", true},
      {"ǅ", "ǆ", true},
      {"ⅰ", "Ⅰ", true},
      {"ı", "I", true},
      {"µ", "Μ", true},
      {"ß", "ẞ", false},
      {"ß", "SS", false},
      {"𐐀", "𐐨", false},
      {"ﬀ", "FF", false},
      {"patch.xp3", "patch.xp", false},
      {"a.exe", "b.exe", false},
      {"÷", "×", false},
      {"ｒｅｌ.exe", "rel.exe", false},
      {"汉化.exe", "漢化.exe", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SameFileName(c.a, c.b), c.same) << c.a << " / " << c.b;
    EXPECT_EQ(SameFileName(c.b, c.a), c.same) << c.b << " / " << c.a;
  }
}
}  // namespace
