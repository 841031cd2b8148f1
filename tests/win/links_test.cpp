// Links in the game folder, made with the Unix `ln -s` under Wine: every operation refuses to go
// through one, and nothing outside the program's folder changes.
#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "platform/hashing/file_digest.h"
#include "platform/hashing/sha256_hash.h"
#include "platform/paths/program_folder.h"
#include "platform/paths/pure/path_forms.h"
#include "platform/replacement/file_operations.h"
#include "platform/replacement/kept_files.h"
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
// gives the path, inside the game folder, that leads through the link to outside\patch.xp3.
struct Arrangement {
  const char* what;
  // Expects a game folder with nothing but abc.bin in it, sets up its link there and returns the
  // path to try.
  std::wstring (*make)();
};
const Arrangement kArrangements[] = {
    {"the file is a link",
     [] {
       // EXPECT and not ASSERT, in all of these functions: ASSERT returns without a value, which a
       // function that returns a path can't do.
       EXPECT_TRUE(MakeLink(Outside(L"patch.xp3"), Game(L"patch.xp3")));
       return Game(L"patch.xp3");
     }},
    {"the originals folder is a link",
     [] {
       EXPECT_TRUE(MakeLink(gDirectory + L"\\outside", Game(L"Game.originals")));
       return Game(L"Game.originals\\patch.xp3");
     }},
    {"the file is a link to another file of the game folder",
     [] {
       // This link stays inside the game folder and leads to Tarnwick.exe, not to the outside
       // folder. It must be refused all the same: what counts is that it is a link, not where it
       // goes.
       Put(Game(L"Tarnwick.exe"), "the game's own");
       EXPECT_TRUE(MakeLink(Game(L"Tarnwick.exe"), Game(L"patch.xp3")));
       return Game(L"patch.xp3");
     }},
    {"a folder on the way is a link",
     [] {
       // Game.originals is a real folder here and only `kept` below it is a link, so looking at
       // the first folder or at the file alone would miss it.
       CreateDirectoryW(Game(L"Game.originals").c_str(), nullptr);
       EXPECT_TRUE(MakeLink(gDirectory + L"\\outside", Game(L"Game.originals\\kept")));
       return Game(L"Game.originals\\kept\\patch.xp3");
     }},
};

// Reduces each operation to its fault for one path. Those that take two paths get an ordinary name
// in the game folder for the other, so the link is the only reason to refuse.
struct Operation {
  const char* what;
  FileFault (*run)(const WideText& path);
};
const Operation kOperations[] = {
    {"write", [](const WideText& path) { return WriteWholeFile(path, nullptr, 0).fault; }},
    {"delete", [](const WideText& path) { return DeleteFileAt(path).fault; }},
    {"copy to",
     [](const WideText& path) {
       unsigned char digest[kFileDigestSize];
       return CopyWholeFile(At(Game(L"abc.bin")), path, digest).fault;
     }},
    {"copy from",
     [](const WideText& path) {
       unsigned char digest[kFileDigestSize];
       return CopyWholeFile(path, At(Game(L"copy.bin")), digest).fault;
     }},
    {"move to",
     [](const WideText& path) {
       // The digest is the true one of abc.bin, so the move can't be refused for its content.
       return MoveWholeFile(At(Game(L"abc.bin")), path, gAbcDigest).fault;
     }},
    {"move from",
     [](const WideText& path) {
       // What lies behind the link doesn't have this digest. The expected fault is still Link and
       // not NotAsWritten, so the link has to be noticed before the content is judged.
       return MoveWholeFile(path, At(Game(L"moved.bin")), gAbcDigest).fault;
     }},
    {"read content",
     [](const WideText& path) {
       FileContent content;
       return ReadFileContentAt(path, content).fault;
     }},
    {"read text",
     [](const WideText& path) {
       Text text;
       return ReadTextFileAt(path, text).fault;
     }},
    {"check holds",
     [](const WideText& path) {
       const unsigned char bytes[] = "the outside folder's";
       // Leaves out the terminating zero, 20 bytes of 21. Where the path leads to the outside
       // patch.xp3 these are its very bytes, so a check that followed the link would succeed.
       return CheckFileHolds(path, bytes, sizeof bytes - 1).fault;
     }},
};

TEST_F(LinksTest, EveryOperationRefusesToGoThroughALink) {
  for (const Arrangement& arrangement : kArrangements) {
    const WideText path = At(arrangement.make());
    // All operations run on the same link without setting it up again, which works because each
    // must refuse and change nothing.
    for (const Operation& operation : kOperations) {
      EXPECT_EQ(operation.run(path), FileFault::Link) << operation.what << ": " << arrangement.what;
    }
    // The link itself counts as something being there, although no operation will go through it.
    EXPECT_TRUE(FileExistsAt(path)) << arrangement.what << ": something is there";
    unsigned char digest[kFileDigestSize];
    FileStamp stamp;
    const LONG goOn = 0;
    // Checked apart from the table because it answers with a DigestResult, which has no part in
    // the FileFault comparison.
    EXPECT_EQ(FileDigestAt(path, digest, &stamp, &goOn), DigestResult::Unreadable)
        << arrangement.what;
    EXPECT_EQ(Contents(gDirectory + L"\\outside"), gOutside) << arrangement.what;
    EXPECT_EQ(Contents(gDirectory + L"\\game").count(L"copy.bin"), 0u) << arrangement.what;
    EXPECT_EQ(ReadWholeFile(Game(L"abc.bin")), "abc") << arrangement.what;
    // Only the arrangement that links to Tarnwick.exe creates this file; in the others it must
    // still be missing.
    const std::string game = ReadWholeFile(Game(L"Tarnwick.exe"));
    EXPECT_TRUE(game == "(missing)" || game == "the game's own") << arrangement.what;
    // The next arrangement needs the names this one used, so the game folder is made again with
    // just abc.bin. The outside folder is left alone and stays comparable with gOutside.
    RemoveTreeWithLinks(gDirectory + L"\\game");
    CreateDirectoryW((gDirectory + L"\\game").c_str(), nullptr);
    Put(Game(L"abc.bin"), "abc");
  }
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
