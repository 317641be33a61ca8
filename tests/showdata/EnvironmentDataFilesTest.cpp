// The file lists, dialog placement and the program folder of the settings.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "showdata/EnvironmentData.h"
#include "showdata/FileLists.h"
#include "showdata/ProgramFolder.h"
#include "util/FileIo.h"

namespace qzt {
namespace {

// Takes the list by value, so the caller's own list keeps its order. Both sides of a comparison go
// through it, which leaves the tests independent of the order in which a folder scan returns
// names.
std::vector<std::string> Sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// ASSERT_TRUE returns from this helper only. A failed write is reported, but the calling test runs
// on.
void Touch(const std::string& path) { ASSERT_TRUE(WriteFileAtomic(path, "x")); }

TEST(EnvironmentDataFiles, SoundAndDmxListsKeepNamesACueLineCanHold) {
  TempFolder dir;
  std::filesystem::create_directory(dir.Path("SOUND"));
  std::filesystem::create_directory(dir.Path("DMXHDR"));
  const char* sounds[] = {
      "123456789012.WAV",   // 16 bytes
      "1234567890123.WAV",  // 17 bytes
      "lower.wav",          // extension in lower case
      "music.Mp3",
      "音楽テスト1.wav",    // 10 + 1 + 4 = 15 Shift-JIS bytes
      "音楽テスト123.wav",  // 17 Shift-JIS bytes
      "\xF0\x9F\x8E\xB5.wav",  // no Shift-JIS form
      "notes.txt",
      "WAV",
  };
  for (const char* name : sounds) Touch(dir.Path("SOUND/") + name);
  // FOLDER.WAV has a listed extension and just 10 bytes, so being a folder is the one thing that
  // keeps it out of the list.
  std::filesystem::create_directory(dir.Path("SOUND/FOLDER.WAV"));
  Touch(dir.Path("DMXHDR/show.dat"));
  // A .wav file counts in SOUND but not in DMXHDR, where the list takes .dat in either case.
  Touch(dir.Path("DMXHDR/show.wav"));
  Touch(dir.Path("DMXHDR/新規.DAT"));

  EnvironmentData env(dir.path());
  EXPECT_EQ(Sorted(env.SoundList),
            Sorted({"123456789012.WAV", "lower.wav", "music.Mp3", "音楽テスト1.wav"}));
  EXPECT_EQ(Sorted(env.DmxHdrList), Sorted({"show.dat", "新規.DAT"}));

  // One file is added and one removed before the rescan, which shows that it rebuilds the list
  // instead of appending to it.
  Touch(dir.Path("SOUND/later.mp3"));
  ASSERT_TRUE(std::filesystem::remove(dir.Path("SOUND/lower.wav")));
  env.RescanSoundList();
  EXPECT_EQ(Sorted(env.SoundList),
            Sorted({"123456789012.WAV", "later.mp3", "music.Mp3", "音楽テスト1.wav"}));
}

TEST(EnvironmentDataFiles, ASoundFolderThatCannotBeCreatedGivesAnEmptyList) {
  TempFolder dir;
  Touch(dir.Path("SOUND"));  // a file where the folder should be
  EnvironmentData env(dir.path());
  EXPECT_TRUE(env.SoundList.empty());
  // The failure with SOUND must not stop the constructor from making the second folder.
  EXPECT_TRUE(IsDirectory(dir.Path("DMXHDR")));
}

TEST(EnvironmentDataFiles, DialogPlacementRoundTripsUnderItsPrefix) {
  TempFolder dir;
  EnvironmentData env(dir.path());
  DialogPlacement fixed;
  EXPECT_FALSE(env.RestoreDialogPlacement("Palette", fixed));  // nothing stored: unchanged
  EXPECT_EQ(fixed.Left, 0);

  fixed = {.Left = -20, .Top = 40, .Width = 300, .Height = 200};
  ASSERT_TRUE(env.SaveDialogPlacement("Palette", fixed));
  // The key is the prefix followed by the field name, in [General]. Negative positions are stored
  // as they are.
  EXPECT_EQ(env.ProgramIni.ReadInteger("General", "PaletteLeft", 0), -20);
  // Without Sizeable no size is written, so the dialog's built-in size cannot be overridden later.
  EXPECT_FALSE(env.ProgramIni.ValueExists("General", "PaletteWidth"));

  // A sizeable dialog on a 144 dpi screen keeps its size as at 96 dpi.
  DialogPlacement sizeable{.Left = 10, .Top = 20, .Width = 600, .Height = 451,
                           .Sizeable = true, .ScalesWithDpi = true, .ScreenDpi = 144};
  ASSERT_TRUE(env.SaveDialogPlacement("Gradation", sizeable));
  // 600 * 96 / 144 = 400. The height, 451 * 96 / 144, is rounded to the nearest whole number and
  // not cut off.
  EXPECT_EQ(env.ProgramIni.ReadInteger("General", "GradationWidth", 0), 400);
  EXPECT_EQ(env.ProgramIni.ReadInteger("General", "GradationHeight", 0), 301);  // 300.67

  DialogPlacement restored{.Width = 1, .Height = 1, .Sizeable = true, .ScalesWithDpi = true,
                           .ScreenDpi = 120};
  // The prefix is in capitals here although it was saved as Gradation: key names are matched
  // without regard to case.
  ASSERT_TRUE(env.RestoreDialogPlacement("GRADATION", restored));
  EXPECT_EQ(restored.Left, 10);
  EXPECT_EQ(restored.Top, 20);
  // 400 * 120 / 96 = 500. Left and Top came back as 10 and 20, so positions are not scaled with
  // the screen.
  EXPECT_EQ(restored.Width, 500);
  EXPECT_EQ(restored.Height, 376);  // 376.25

  // Stored sizes of 0 are not applied.
  ASSERT_TRUE(env.ProgramIni.WriteInteger("General", "GradationWidth", 0));
  // ScalesWithDpi is off, so the stored height of 301 is applied unscaled. Width and height are
  // judged separately: the 0 leaves Width at 77 while Height is still replaced.
  DialogPlacement keep{.Width = 77, .Sizeable = true};
  ASSERT_TRUE(env.RestoreDialogPlacement("Gradation", keep));
  EXPECT_EQ(keep.Width, 77);
  EXPECT_EQ(keep.Height, 301);
}

TEST(EnvironmentDataFiles, ProgramFolderComesFromTheOptionElseTheExecutable) {
  TempFolder dir;
  // The folder sub does not exist, so the dots have to be resolved without it.
  std::string given = dir.path() + "./sub/../";
  const char* spaced[] = {"qzt", "--send", "BLKOUT", "--folder", given.c_str()};
  EXPECT_EQ(FindProgramFolder(5, spaced), dir.path());
  // Cuts off the closing slash, which the result must have again.
  std::string joined = "--folder=" + dir.path().substr(0, dir.path().size() - 1);
  const char* equals[] = {"qzt", joined.c_str()};
  EXPECT_EQ(FindProgramFolder(2, equals), dir.path());

  const char* relative[] = {"qzt", "--folder", "data"};
  EXPECT_EQ(FindProgramFolder(3, relative),
            (std::filesystem::current_path() / "data").string() + "/");

  // The option is last and has no value, which counts as not given.
  const char* none[] = {"qzt", "--folder"};
  std::string exe = std::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/";
  EXPECT_EQ(FindProgramFolder(2, none), exe);
  EXPECT_EQ(FindProgramFolder(0, nullptr), exe);
}

}  // namespace
}  // namespace qzt
