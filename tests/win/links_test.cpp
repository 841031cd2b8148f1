// Links in the game folder, made with the Unix `ln -s` under Wine, and pipes made with `mkfifo`:
// every operation refuses to go through one, names it, and nothing outside the program's folder
// changes.
#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "platform/hashing/file_digest.h"
#include "platform/hashing/sha256_hash.h"
#include "platform/paths/program_folder.h"
#include "platform/paths/pure/path_forms.h"
#include "platform/paths/target_state.h"
#include "platform/paths/within_folder.h"
#include "platform/replacement/file_operations.h"
#include "platform/replacement/kept_files.h"
#include "platform/text/utf16.h"
#include "tests/win/test_files.h"

namespace {
std::wstring gDirectory;  // holds the game folder and, beside it, the folder links lead to

// Game and Outside give plain paths, which Put, ReadWholeFile and DirectoryEntries make reachable
// themselves. The operations under test get theirs through At.
std::wstring Game(const std::wstring& name) { return gDirectory + L"\\game\\" + name; }
std::wstring Outside(const std::wstring& name) { return gDirectory + L"\\outside\\" + name; }
WideText At(const std::wstring& path) { return ExtendedLengthForm(WideText(path.c_str())); }

// Every entry of a folder, with its content (folders as "(folder)"), one level deep.
std::map<std::wstring, std::string> Contents(const std::wstring& folder) {
  std::map<std::wstring, std::string> contents;
  for (const std::wstring& name : DirectoryEntries(folder)) {
    const std::wstring path = folder + L"\\" + name;
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // Folders are not entered, so a change deeper than one level wouldn't show in a comparison.
    contents[name] = attributes & FILE_ATTRIBUTE_DIRECTORY ? "(folder)" : ReadWholeFile(path);
  }
  return contents;
}

// SHA-256 of "abc" (FIPS 180-2, appendix B.1).
unsigned char gAbcDigest[kFileDigestSize];
// The outside folder as the test found it.
std::map<std::wstring, std::string> gOutside;

// Every test here also checks the outside folder: SetUp records its content once it is filled, and
// TearDown compares it before anything is removed.
class LinksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gDirectory = MakeTestDirectory(L"links-test");
    CreateDirectoryW((gDirectory + L"\\game").c_str(), nullptr);
    CreateDirectoryW((gDirectory + L"\\outside").c_str(), nullptr);
    UseProgramFolder(WideText((gDirectory + L"\\game").c_str()));
    // The outside folder holds the same names the operations are given, so that one which did
    // follow a link would find a real file to change.
    for (const wchar_t* name : {L"patch.xp3", L"record.txt", L"Tarnwick.exe"})
      Put(Outside(name), "the outside folder's");
    // Named like a temporary of patch.xp3: cleaning up after a write or delete through a linked
    // folder would take this file, and the comparison in TearDown would show it.
    Put(Outside(L"patch.xp3.0000abcd.installing"), "the outside folder's temporary-like file");
    Put(Game(L"abc.bin"), "abc");
    // Filled here for the move operations below, which are plain function pointers and can't
    // capture a value from the fixture.
    ASSERT_EQ(DigestAt(At(Game(L"abc.bin")), gAbcDigest), 0u);
    gOutside = Contents(gDirectory + L"\\outside");
  }
  void TearDown() override {
    EXPECT_EQ(Contents(gDirectory + L"\\outside"), gOutside) << "the outside folder changed";
    // RemoveTree goes down into whatever DeleteFileW can't delete, which could lead it through a
    // link into the folder behind.
    RemoveTreeWithLinks(gDirectory);
  }
};

// Where the link is: the file itself, the folder of originals, a folder on the way in it. Each
// gives the path, inside the game folder, that leads through the link to outside\patch.xp3, and
// the name of the link where it is not the file itself.
struct Arrangement {
  const char* what;
  std::wstring (*make)();
  const char* at;
};
const Arrangement kArrangements[] = {
    {"the file is a link",
     [] {
       // EXPECT and not ASSERT, in all of these functions: ASSERT returns without a value, which a
       // function that returns a path can't do.
       EXPECT_TRUE(MakeLink(Outside(L"patch.xp3"), Game(L"patch.xp3")));
       return Game(L"patch.xp3");
     },
     ""},
    {"the originals folder is a link",
     [] {
       EXPECT_TRUE(MakeLink(gDirectory + L"\\outside", Game(L"Game.originals")));
       return Game(L"Game.originals\\patch.xp3");
     },
     "Game.originals"},
    {"the file is a link to another file of the game folder",
     [] {
       // This link stays inside the game folder and leads to Tarnwick.exe, not to the outside
       // folder. It must be refused all the same: what counts is that it is a link, not where it
       // goes.
       Put(Game(L"Tarnwick.exe"), "the game's own");
       EXPECT_TRUE(MakeLink(Game(L"Tarnwick.exe"), Game(L"patch.xp3")));
       return Game(L"patch.xp3");
     },
     ""},
    {"a folder on the way is a link",
     [] {
       // Game.originals is a real folder here and only `kept` below it is a link, so looking at
       // the first folder or at the file alone would miss it.
       CreateDirectoryW(Game(L"Game.originals").c_str(), nullptr);
       EXPECT_TRUE(MakeLink(gDirectory + L"\\outside", Game(L"Game.originals\\kept")));
       return Game(L"Game.originals\\kept\\patch.xp3");
     },
     "Game.originals\\kept"},
};

// Each operation on the path; `source`: the path is the other file of a copy or a move, which is
// named at fault whatever is wrong with it.
struct Operation {
  const char* what;
  FileOutcome (*run)(const WideText& path);
  bool source;
};
const Operation kOperations[] = {
    {"write", [](const WideText& path) { return WriteWholeFile(path, nullptr, 0); }, false},
    {"delete", [](const WideText& path) { return DeleteFileAt(path); }, false},
    {"copy to",
     [](const WideText& path) {
       unsigned char digest[kFileDigestSize];
       return CopyWholeFile(At(Game(L"abc.bin")), path, digest);
     },
     false},
    {"copy from",
     [](const WideText& path) {
       unsigned char digest[kFileDigestSize];
       return CopyWholeFile(path, At(Game(L"copy.bin")), digest);
     },
     true},
    {"move to",
     [](const WideText& path) { return MoveWholeFile(At(Game(L"abc.bin")), path, gAbcDigest); },
     false},
    {"move from",
     [](const WideText& path) { return MoveWholeFile(path, At(Game(L"moved.bin")), gAbcDigest); },
     true},
    {"read content",
     [](const WideText& path) {
       FileContent content;
       return ReadFileContentAt(path, content);
     },
     false},
    {"read text",
     [](const WideText& path) {
       Text text;
       return ReadTextFileAt(path, text);
     },
     false},
    {"check holds",
     [](const WideText& path) {
       const unsigned char bytes[] = "the outside folder's";
       return CheckFileHolds(path, bytes, sizeof bytes - 1);
     },
     false},
};

// The name the outcome gives the item at fault: where it is on the way, or as a copy's or a
// move's other file, the file itself.
std::string NamedAtFault(const Operation& operation, const char* at, const WideText& path) {
  if (*at || !operation.source) return at;
  const size_t start = At(Game(L"")).length();
  return Narrow(path.c_str() + start, path.length() - start).c_str();
}

TEST_F(LinksTest, EveryOperationRefusesToGoThroughALinkAndNamesIt) {
  for (const Arrangement& arrangement : kArrangements) {
    const WideText path = At(arrangement.make());
    for (const Operation& operation : kOperations) {
      const FileOutcome outcome = operation.run(path);
      EXPECT_EQ(outcome.fault, FileFault::Link) << operation.what << ": " << arrangement.what;
      EXPECT_EQ(outcome.at.c_str(), NamedAtFault(operation, arrangement.at, path))
          << operation.what << ": " << arrangement.what;
    }
    EXPECT_TRUE(FileExistsAt(path)) << arrangement.what << ": something is there";
    unsigned char digest[kFileDigestSize];
    FileStamp stamp;
    const LONG goOn = 0;
    EXPECT_EQ(FileDigestAt(path, digest, &stamp, &goOn), DigestResult::Unreadable)
        << arrangement.what;
    EXPECT_EQ(Contents(gDirectory + L"\\outside"), gOutside) << arrangement.what;
    EXPECT_EQ(Contents(gDirectory + L"\\game").count(L"copy.bin"), 0u) << arrangement.what;
    EXPECT_EQ(ReadWholeFile(Game(L"abc.bin")), "abc") << arrangement.what;
    const std::string game = ReadWholeFile(Game(L"Tarnwick.exe"));
    EXPECT_TRUE(game == "(missing)" || game == "the game's own") << arrangement.what;
    RemoveTreeWithLinks(gDirectory + L"\\game");
    CreateDirectoryW((gDirectory + L"\\game").c_str(), nullptr);
    Put(Game(L"abc.bin"), "abc");
  }
}

// A pipe (a FIFO made by the Unix `mkfifo`) at the file, or where a folder on its way belongs:
// Wine gives it no attributes and refuses to have a file put in its place with access denied,
// which must never read as a protected folder's.
struct PipeArrangement {
  const wchar_t* pipe;
  const wchar_t* path;
  const char* at;
};
const PipeArrangement kPipes[] = {
    {L"patch.xp3", L"patch.xp3", ""},
    {L"Game.originals", L"Game.originals\\patch.xp3", "Game.originals"},
    {L"Game.originals\\kept", L"Game.originals\\kept\\patch.xp3", "Game.originals\\kept"},
};

TEST_F(LinksTest, APipeIsNamedAsNoFileAndNeverReadWrittenOrDeleted) {
  for (const PipeArrangement& arrangement : kPipes) {
    const std::string what = Narrow(arrangement.pipe, wcslen(arrangement.pipe)).c_str();
    if (wcschr(arrangement.pipe, L'\\')) CreateDirectoryW(Game(L"Game.originals").c_str(), nullptr);
    ASSERT_TRUE(MakePipe(Game(arrangement.pipe))) << what;
    const WideText path = At(Game(arrangement.path));
    for (const Operation& operation : kOperations) {
      const FileOutcome outcome = operation.run(path);
      EXPECT_EQ(outcome.fault, FileFault::NotAFile) << operation.what << ": " << what;
      EXPECT_TRUE(outcome.reason.empty()) << operation.what << ": " << what;
      EXPECT_EQ(outcome.at.c_str(), NamedAtFault(operation, arrangement.at, path))
          << operation.what << ": " << what;
    }
    const WideText pipe = At(Game(arrangement.pipe));
    EXPECT_EQ(CreateFolderAt(pipe).fault, FileFault::NotAFile) << what;
    EXPECT_EQ(RemoveFolderAt(pipe).fault, FileFault::NotAFile) << what;
    EXPECT_EQ(StateOf(pipe), TargetState::NotAFile) << what;
    EXPECT_TRUE(FileExistsAt(path)) << what << ": something is there";
    unsigned char digest[kFileDigestSize];
    FileStamp stamp;
    const LONG goOn = 0;
    EXPECT_EQ(FileDigestAt(path, digest, &stamp, &goOn), DigestResult::Unreadable) << what;
    EXPECT_TRUE(IsPipeAt(Game(arrangement.pipe))) << what << ": the pipe stays";
    RemoveTreeWithLinks(gDirectory + L"\\game");
    CreateDirectoryW((gDirectory + L"\\game").c_str(), nullptr);
    Put(Game(L"abc.bin"), "abc");
  }
}

// Only what opens as no file on a disk is taken for a pipe: files and folders are what they are.
TEST_F(LinksTest, FilesAndFoldersAreNoPipes) {
  Put(Game(L"plain.bin"), "plain");
  Put(Game(L"read-only.bin"), "kept");
  ASSERT_TRUE(SetFileAttributesW(Game(L"read-only.bin").c_str(), FILE_ATTRIBUTE_READONLY));
  CreateDirectoryW(Game(L"folder").c_str(), nullptr);
  EXPECT_EQ(StateOf(At(Game(L"plain.bin"))), TargetState::File);
  EXPECT_EQ(StateOf(At(Game(L"read-only.bin"))), TargetState::ReadOnlyFile);
  EXPECT_EQ(StateOf(At(Game(L"folder"))), TargetState::Directory);
  EXPECT_EQ(StateOf(At(Game(L"none"))), TargetState::Missing);
  EXPECT_EQ(StateOf(At(Game(L"none\\below"))), TargetState::Missing);
  EXPECT_EQ(WayRefusal(At(Game(L"folder\\plain.bin"))), 0u);
  EXPECT_FALSE(IsPipeOrDevice(At(Game(L"plain.bin"))));
  EXPECT_FALSE(IsPipeOrDevice(At(Game(L"folder"))));
  SetFileAttributesW(Game(L"read-only.bin").c_str(), FILE_ATTRIBUTE_NORMAL);
}

// A file where a folder on the way belongs is named itself, not the file below it.
TEST_F(LinksTest, AFileWhereAFolderBelongsIsNamedItself) {
  Put(Game(L"Game.originals"), "a file of the player's");
  const WideText path = At(Game(L"Game.originals\\patch.xp3"));
  for (const Operation& operation : kOperations) {
    const FileOutcome outcome = operation.run(path);
    EXPECT_EQ(outcome.fault, FileFault::WrongKind) << operation.what;
    EXPECT_STREQ(outcome.at.c_str(), "Game.originals") << operation.what;
  }
  const FileOutcome folder = CreateFolderAt(At(Game(L"Game.originals\\kept")));
  EXPECT_EQ(folder.fault, FileFault::WrongKind);
  EXPECT_STREQ(folder.at.c_str(), "Game.originals");
  EXPECT_EQ(ReadWholeFile(Game(L"Game.originals")), "a file of the player's");
}

TEST_F(LinksTest, TheOriginalsFolderAsALinkIsNeitherMadeNorRemovedButIsThere) {
  ASSERT_TRUE(MakeLink(gDirectory + L"\\outside", Game(L"Game.originals")));
  EXPECT_EQ(CreateFolderAt(At(Game(L"Game.originals"))).fault, FileFault::Link);
  EXPECT_EQ(RemoveFolderAt(At(Game(L"Game.originals"))).fault, FileFault::Link);
  // Had the link been followed, this would have made a folder inside the outside one.
  EXPECT_EQ(CreateFolderAt(At(Game(L"Game.originals\\deeper"))).fault, FileFault::Link);
  EXPECT_TRUE(FolderExistsBesideProgram("Game.originals"));
  EXPECT_TRUE(FileExistsBesideProgram("Game.originals\\record.txt"));
  // There is no none.txt in the outside folder, yet the answer is yes: a path that meets a link
  // counts as there without a look behind it.
  EXPECT_TRUE(FileExistsBesideProgram("Game.originals\\none.txt"))
      << "what lies behind is no matter";
  EXPECT_EQ(DeleteFileBesideProgram("Game.originals\\record.txt").fault, FileFault::Link);
  const FileOutcome outcome = RemoveFolderBesideProgram("Game.originals");
  EXPECT_EQ(outcome.fault, FileFault::Link);
  EXPECT_TRUE(outcome.reason.empty()) << "the system has no words for it";
  EXPECT_TRUE(GetFileAttributesW(Game(L"Game.originals").c_str()) & FILE_ATTRIBUTE_REPARSE_POINT)
      << "the link itself stays";
}

TEST_F(LinksTest, ATemporaryNamedLinkIsNeverDeleted) {
  Put(Game(L"patch.xp3"), "old");
  // An ordinary file with a temporary's name, to contrast with the link below: after the write and
  // the delete this one must be gone and the link still there.
  Put(Game(L"patch.xp3.00000001.installing"), "stale");
  ASSERT_TRUE(
      MakeLink(Outside(L"patch.xp3.0000abcd.installing"), Game(L"patch.xp3.0000abcd.installing")));
  const unsigned char bytes[] = "new";
  // A link among the temporaries is passed over and doesn't make the write fail.
  EXPECT_FALSE(WriteWholeFile(At(Game(L"patch.xp3")), bytes, 3).failed());
  EXPECT_FALSE(DeleteFileAt(At(Game(L"patch.xp3"))).failed());
  EXPECT_EQ(DirectoryEntries(gDirectory + L"\\game"),
            (std::vector<std::wstring>{L"abc.bin", L"patch.xp3.0000abcd.installing"}));
}

// Wine cannot give the final path of a file whose path is longer than MAX_PATH: there the look at
// each name on the way still finds a link to a folder.
TEST_F(LinksTest, ALinkOnTheWayOfAPathLongerThanMaxPathIsRefused) {
  // Ends in a backslash, as `deep` does after each turn, so names can be appended directly. Each
  // turn adds 41 characters: from 100 it goes to 141, 182, 223 and 264, and stops there because
  // MAX_PATH is 260. CreateDirectoryW makes one level at a time, hence the call in each turn.
  std::wstring deep = Game(L"");
  while (deep.size() < MAX_PATH) {
    deep += std::wstring(40, L'd') + L"\\";
    ASSERT_TRUE(CreateDirectoryW(Reachable(deep).c_str(), nullptr));
  }
  ASSERT_TRUE(MakeLink(gDirectory + L"\\outside", deep + L"kept"));
  unsigned char digest[kFileDigestSize];
  EXPECT_EQ(WriteWholeFile(At(deep + L"kept\\patch.xp3"), nullptr, 0).fault, FileFault::Link);
  EXPECT_EQ(DeleteFileAt(At(deep + L"kept\\patch.xp3")).fault, FileFault::Link);
  EXPECT_EQ(CopyWholeFile(At(Game(L"abc.bin")), At(deep + L"kept\\copy.bin"), digest).fault,
            FileFault::Link);
  EXPECT_EQ(RemoveFolderAt(At(deep + L"kept")).fault, FileFault::Link);
}

TEST_F(LinksTest, TheProgramsFolderMayItselfBeALink) {
  ASSERT_TRUE(MakeLink(gDirectory + L"\\game", gDirectory + L"\\library"));
  // Points the program's folder at the link instead of the real folder SetUp chose. Links are
  // refused below the program's folder, not in the way to it.
  UseProgramFolder(WideText((gDirectory + L"\\library").c_str()));
  const WideText path = At(gDirectory + L"\\library\\Game.originals\\record.txt");
  EXPECT_FALSE(CreateFolderAt(At(gDirectory + L"\\library\\Game.originals")).failed());
  const unsigned char bytes[] = "kept";
  EXPECT_FALSE(WriteWholeFile(path, bytes, 4).failed());
  Text text;
  EXPECT_FALSE(ReadTextFileAt(path, text).failed());
  EXPECT_STREQ(text.c_str(), "kept");
  // Read by the real folder's path, to show that the write through `library` arrived there.
  EXPECT_EQ(ReadWholeFile(Game(L"Game.originals\\record.txt")), "kept");
  EXPECT_FALSE(DeleteFileAt(path).failed());
  EXPECT_FALSE(RemoveFolderAt(At(gDirectory + L"\\library\\Game.originals")).failed());
  EXPECT_EQ(DirectoryEntries(gDirectory + L"\\game"), std::vector<std::wstring>{L"abc.bin"});
}
}  // namespace
