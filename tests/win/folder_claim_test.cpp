// The claim on a game folder under Wine: one holder at a time, from whatever thread, however the
// folder is reached, and let go with its owner.
#include "platform/process/folder_claim.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/paths/program_folder.h"
#include "platform/platform.h"
#include "tests/win/test_files.h"

namespace {
std::wstring gDirectory;

std::wstring Upper(std::wstring text) {
  CharUpperBuffW(&text[0], static_cast<DWORD>(text.size()));
  return text;
}

void UseFolder(const std::wstring& folder) { UseProgramFolder(WideText(folder.c_str())); }

template <typename Routine>
DWORD WINAPI RunRoutine(void* routine) {
  (*static_cast<Routine*>(routine))();
  return 0;
}

// Runs `routine` on a thread of its own and waits for it to end.
template <typename Routine>
void OnAnotherThread(Routine routine) {
  HANDLE thread = CreateThread(nullptr, 0, RunRoutine<Routine>, &routine, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
}

class FolderClaimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gDirectory = MakeTestDirectory(L"folder-claim-test");
    CreateDirectoryW((gDirectory + L"\\Game Folder").c_str(), nullptr);
    CreateDirectoryW((gDirectory + L"\\Other Game").c_str(), nullptr);
    UseFolder(gDirectory + L"\\Game Folder");
  }
  void TearDown() override { RemoveTreeWithLinks(gDirectory); }
};

TEST_F(FolderClaimTest, OneHolderAtATimeOnWhicheverThread) {
  auto first = new FolderWorkClaim;
  ASSERT_TRUE(first->Take());
  EXPECT_TRUE(first->Take()) << "a holder asking again still holds it";
  bool takenMeanwhile = true;
  OnAnotherThread([&] {
    FolderWorkClaim second;
    takenMeanwhile = second.Take();
  });
  EXPECT_FALSE(takenMeanwhile) << "claimed twice at once";
  // Let go on another thread than took it, as the work thread's handler may be.
  OnAnotherThread([&] { delete first; });
  FolderWorkClaim* onThread = nullptr;
  OnAnotherThread([&] {
    onThread = new FolderWorkClaim;
    takenMeanwhile = onThread->Take();
  });
  EXPECT_TRUE(takenMeanwhile) << "still claimed once its holder went";
  // The thread that took it has ended: the claim stays until its owner goes.
  FolderWorkClaim third;
  EXPECT_FALSE(third.Take());
  delete onThread;
  EXPECT_TRUE(third.Take());
}

TEST_F(FolderClaimTest, TheFolderIsTheSameUnderAnotherLetterCaseOrThroughALink) {
  FolderWorkClaim held;
  ASSERT_TRUE(held.Take());
  const std::wstring upper = Upper(gDirectory + L"\\Game Folder");
  ASSERT_EQ(GetFileAttributesW(upper.c_str()) & FILE_ATTRIBUTE_DIRECTORY,
            static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY))
      << "the folder cannot be reached under another letter case";
  UseFolder(upper);
  FolderWorkClaim otherCase;
  EXPECT_FALSE(otherCase.Take()) << "the folder reached under another letter case";
  ASSERT_TRUE(MakeLink(gDirectory + L"\\Game Folder", gDirectory + L"\\library"));
  UseFolder(gDirectory + L"\\library");
  ASSERT_NE(ProgramFolderFinalPath().length(), 0u);
  FolderWorkClaim throughLink;
  EXPECT_FALSE(throughLink.Take()) << "the folder reached through a link";
  UseFolder(gDirectory + L"\\Other Game");
  FolderWorkClaim otherFolder;
  EXPECT_TRUE(otherFolder.Take()) << "another game folder is free";
}

// What the system may hand the program as the folder's final path, in any letter case, Latin
// letters beyond ASCII included, names one object; other folders name others.
TEST(FolderClaimName, IsTheUpperCasedPathHashedIntoAShortName) {
  const WideText name = FolderClaimName(WideText(L"\\\\?\\C:\\Games\\Ärger Ömer"));
  const std::wstring text(name.c_str());
  const std::wstring prefix = L"Global\\";
  EXPECT_EQ(text.rfind(prefix, 0), 0u) << "seen by copies in every session";
  EXPECT_LE(text.size(), static_cast<size_t>(MAX_PATH));
  EXPECT_EQ(std::wstring(FolderClaimName(WideText(L"\\\\?\\c:\\GAMES\\äRGER öMER")).c_str()), text);
  EXPECT_NE(std::wstring(FolderClaimName(WideText(L"\\\\?\\C:\\Games\\Ärger Ömer2")).c_str()),
            text);
  // However long the path: Windows takes object names of up to MAX_PATH characters.
  const std::wstring deep = L"\\\\?\\C:\\" + std::wstring(4000, L'd');
  EXPECT_EQ(std::wstring(FolderClaimName(WideText(deep.c_str())).c_str()).size(), text.size());
}

// An object of the claim's name that this copy cannot open as its own counts as held: on Windows,
// another account's copy at work (Wine does not keep accounts apart), or here, another kind of
// object of that name.
TEST_F(FolderClaimTest, AnObjectThatCannotBeOpenedCountsAsHeld) {
  const WideText name = FolderClaimName(ProgramFolderFinalPath());
  HANDLE foreign = CreateMutexW(nullptr, FALSE, name.c_str());
  ASSERT_NE(foreign, nullptr);
  ASSERT_EQ(GetLastError(), 0u);
  // The fixture is the fault: the name is taken and cannot be opened as an event.
  ASSERT_EQ(OpenEventW(SYNCHRONIZE, FALSE, name.c_str()), nullptr);
  FolderWorkClaim claim;
  EXPECT_FALSE(claim.Take());
  CloseHandle(foreign);
  EXPECT_TRUE(claim.Take());
}
}  // namespace
