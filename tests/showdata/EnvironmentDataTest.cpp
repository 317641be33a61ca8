/*
 * Checks how the settings object fills itself from a data folder and writes itself back. Its
 * constructor reads the program INI and the data-set INI, and when the latter has no [General]
 * section it first takes over the device keys from the program INI. Later writes of device keys go
 * to both files, while a reload reads the data-set INI again and passes the values to the hooks.
 * The tests therefore prepare the files first, build the object second, and often build another
 * one, or open the INI anew, to see what really reached the disk.
 */
#include "showdata/EnvironmentData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "showdata/DataSetFiles.h"
#include "util/FileIo.h"
#include "util/ShiftJis.h"

namespace qzt {
namespace {

// Encodes the text as Shift-JIS, the form in which the settings files are stored. It has to run
// before the object is built or reloaded, because that is when the file is read.
void WriteIni(const std::string& path, const std::string& utf8) {
  ASSERT_TRUE(WriteFileAtomic(path, Utf8ToSjis(utf8)));
}

TEST(EnvironmentData, EmptyFolderGivesEveryDefaultAndMigratesIntoANewDataSetIni) {
  TempFolder dir;
  EnvironmentData env(dir.path());
  EXPECT_EQ(env.DataFolder, dir.path());
  EXPECT_EQ(env.Copyright, "Copyright (C) Morvath/QZT");
  EXPECT_EQ(env.Editor, "xdg-open");
  // A full path is given although no such file exists in the empty folder; the path alone does not
  // tell that the image is there.
  EXPECT_EQ(env.WallImage, dir.Path("MRVWALL.BMP"));
  EXPECT_EQ(env.TitleBitmapPath, dir.Path("MRVTITL.BMP"));
  EXPECT_EQ(env.DispInterval, 60);
  EXPECT_FALSE(env.ExChasePart);
  // The count follows ExChasePart: 3 while it is off, 5 once it is on, as the save test below
  // shows.
  EXPECT_EQ(env.ChasePartCount(), 3);
  EXPECT_EQ(env.AreaNo, 13);
  EXPECT_EQ(env.RxUniverse, 5);
  EXPECT_EQ(env.TxUniverse, 0);
  EXPECT_EQ(env.MSC_ID_No, 0);
  EXPECT_FALSE(env.NotAskClose || env.HoldBySpace || env.UseSNTP);
  EXPECT_EQ(env.TimeCodeType, 0);
  EXPECT_EQ(env.TestStepTime, 100);
  EXPECT_EQ(env.TestXfdTime, 0);
  EXPECT_EQ(env.PaletteImageFile, dir.Path("PALETTE.BMP"));
  // The path above is filled in either way, so code that wants to load the image has to look at
  // this flag.
  EXPECT_FALSE(env.PaletteImageFound);
  EXPECT_EQ(env.DispSize, 320);
  EXPECT_EQ(env.PaletteRepN, 1);
  EXPECT_EQ(env.PaletteSel1, 511);
  EXPECT_EQ(env.Interval, 3);
  EXPECT_EQ(env.GradationSel1, 511);
  EXPECT_EQ(env.GradationMode, 2);
  EXPECT_TRUE(env.BeepOn);
  // EXPECT_EQ takes its arguments by reference, which a field of a byte-packed record cannot be
  // bound to, so PackedCopy hands over a plain value.
  EXPECT_EQ(PackedCopy(env.Env.Buzzer), 1);
  EXPECT_EQ(ReadSjisField(env.Env.DataTitle, kNameWidth), "no name");

  EXPECT_TRUE(IsDirectory(dir.Path("SOUND")));
  EXPECT_TRUE(IsDirectory(dir.Path("DMXHDR")));
  // The new data-set INI holds every device key with its default.
  IniFile dataSet(dir.Path("MRVQDAT.INI"));
  // Read as text with an empty default, so a missing key would show up as "" instead of being
  // hidden behind a matching number.
  EXPECT_EQ(dataSet.ReadString("General", "AreaNo", ""), "13");
  EXPECT_EQ(dataSet.ReadString("OSC", "LocalPort", ""), "8000");
  EXPECT_EQ(dataSet.ReadString("MidiPort", "InDriver", ""), "0");
  // No server names to copy: the list has the four public servers.
  EXPECT_FALSE(dataSet.ValueExists("SNTP", "ServerList1"));
  EXPECT_EQ(env.ReadSntpServerList(),
            (std::vector<std::string>{"ntp.nict.jp", "ntp.jst.mfeed.ad.jp", "time.google.com",
                                      "pool.ntp.org"}));
  EXPECT_FALSE(FileExists(dir.Path("QZT.INI")));  // only read at creation
}

TEST(EnvironmentData, DataSetIniWithoutGeneralTakesTheDeviceKeysOfTheProgramIni) {
  TempFolder dir;
  // ServerList2= is present but empty, which is not the same as a missing key: an empty one means
  // no server in that place, a missing one brings the default.
  WriteIni(dir.Path("QZT.INI"),
           "[General]\nAreaNo=27\nRxUniverse=17\nUseSNTP=1\n"
           "[TimeCode]\nCodeType=1\n[MidiPort]\nOutDriver=2\n[OSC]\nLocalPort=9000\n"
           "[SNTP]\nServerList1=ntp.example\nServerList2=\n");
  // The file exists but lacks [General], and that section is what marks it as filled. Its
  // CodeType=0 therefore gives way to the 1 from the program INI.
  WriteIni(dir.Path("MRVQDAT.INI"), "[TimeCode]\nCodeType=0\n");
  EnvironmentData env(dir.path());
  EXPECT_EQ(env.AreaNo, 27);
  EXPECT_EQ(env.RxUniverse, 17);
  EXPECT_TRUE(env.UseSNTP);
  EXPECT_EQ(env.TimeCodeType, 1);

  // A separate IniFile reads the file again, so these checks see what was written and not what the
  // settings object holds in memory.
  IniFile dataSet(dir.Path("MRVQDAT.INI"));
  EXPECT_EQ(dataSet.ReadInteger("General", "AreaNo", 0), 27);
  EXPECT_EQ(dataSet.ReadInteger("MidiPort", "OutDriver", 0), 2);
  EXPECT_EQ(dataSet.ReadInteger("OSC", "LocalPort", 0), 9000);
  // Server 2 was removed; 3 and 4 were never set and keep their defaults.
  EXPECT_EQ(env.ReadSntpServerList(),
            (std::vector<std::string>{"ntp.example", "time.google.com", "pool.ntp.org"}));
}

TEST(EnvironmentData, ADataSetIniThatCannotBeWrittenLeavesTheProgramIniValuesInUse) {
  TempFolder dir;
  WriteIni(dir.Path("QZT.INI"), "[General]\nAreaNo=27\n[SNTP]\nServerList1=p.example\n");
  // A folder takes the INI's name, and the entry inside it keeps it from being replaced like an
  // empty one. Writing the INI must fail.
  std::filesystem::create_directories(dir.Path("MRVQDAT.INI/blocked"));
  EnvironmentData env(dir.path());
  EXPECT_EQ(env.AreaNo, 27);
  // Only the first server name is set in the program INI, so places 2 to 4 are filled with their
  // defaults even though nothing could be copied.
  EXPECT_EQ(env.ReadSntpServerList(),
            (std::vector<std::string>{"p.example", "ntp.jst.mfeed.ad.jp", "time.google.com",
                                      "pool.ntp.org"}));
}

TEST(EnvironmentData, DataSetIniWithGeneralIsUsedAsItStands) {
  TempFolder dir;
  WriteIni(dir.Path("QZT.INI"), "[General]\nAreaNo=27\n[OSC]\nLocalPort=9000\n");
  WriteIni(dir.Path("MRVQDAT.INI"), "[General]\nTxUniverse=3\n");
  // Taken before the constructor runs, so that even filling in missing keys would show as a
  // difference.
  const std::string before = ReadWholeFile(dir.Path("MRVQDAT.INI")).value();
  EnvironmentData env(dir.path());
  // 13 is the default and not the 27 of the program INI. Once [General] exists there is no
  // fallback for single keys, and a missing key means its default.
  EXPECT_EQ(env.AreaNo, 13);
  EXPECT_EQ(env.TxUniverse, 3);
  EXPECT_EQ(ReadWholeFile(dir.Path("MRVQDAT.INI")).value(), before);
}

TEST(EnvironmentData, TooSmallIntervalAndPaletteSizeAreReplaced) {
  struct Case {
    const char* ini;
    int dispInterval;
    int dispSize;
  };
  // A value below the limit is replaced by the default and not raised to the limit: 49 gives 60,
  // while 50, the smallest one accepted, stays 50. For DispSize the limit and the default are both
  // 320, so 319 and 100 end at the same number.
  const Case cases[] = {
      {"[General]\nDispInterval=30\n[Palette]\nDispSize=100\n", 60, 320},
      {"[General]\nDispInterval=49\n[Palette]\nDispSize=319\n", 60, 320},
      {"[General]\nDispInterval=50\n[Palette]\nDispSize=320\n", 50, 320},
      {"[General]\nDispInterval=200\n[Palette]\nDispSize=480\n", 200, 480},
  };
  for (const Case& c : cases) {
    // Each case gets its own folder, because the constructor leaves a data-set INI behind that the
    // next case would otherwise read.
    TempFolder dir;
    WriteIni(dir.Path("QZT.INI"), c.ini);
    EnvironmentData env(dir.path());
    EXPECT_EQ(env.DispInterval, c.dispInterval) << c.ini;
    EXPECT_EQ(env.DispSize, c.dispSize) << c.ini;
  }
}

TEST(EnvironmentData, SaveAllSettingsAndStartAgainKeepsEveryValue) {
  TempFolder dir;
  {
    // The inner block ends the life of this object before the second one starts, as when the
    // program is closed and opened again.
    EnvironmentData env(dir.path());
    env.Copyright = "照明 © テスト";
    env.Editor = "kate";
    env.DispInterval = 80;
    env.ExChasePart = true;
    env.AreaNo = 30;
    env.HoldBySpace = true;
    // 0x112 is 274, more than one byte can hold. A save that kept only the low byte would come
    // back as 0x12.
    env.TxUniverse = 0x112;
    env.TimeCodeType = 1;
    env.TestXfdTime = 150;
    env.PaletteImageFile = "pal/colours.bmp";
    env.BitMode = 1;
    env.GradationMode = 7;
    WriteSjisField(env.Env.DataTitle, kNameWidth, "本番");
    // Set to a value other than AreaNo on purpose: the save has to overwrite the copy in the
    // record with the current 30.
    env.Env.AreaNoCopy = 13;
    // The four numbers are program, top line, end line and run mode, in the order in which they
    // are checked at the end.
    ASSERT_TRUE(env.SaveAllSettings(LastRunParams{3, 4, 5, 1}));
  }
  // The ENV file is one record of fixed size, so its length does not depend on the title or on
  // other contents.
  EXPECT_EQ(FileSize(dir.Path("MRVQDAT.ENV")).value(), 227u);
  EnvironmentData again(dir.path());
  EXPECT_EQ(again.Copyright, "照明 ? テスト");  // '©' has no Shift-JIS form
  EXPECT_EQ(again.Editor, "kate");
  EXPECT_EQ(again.DispInterval, 80);
  EXPECT_EQ(again.ChasePartCount(), 5);
  EXPECT_EQ(again.AreaNo, 30);
  EXPECT_TRUE(again.HoldBySpace);
  EXPECT_EQ(again.TxUniverse, 0x112);
  EXPECT_EQ(again.TimeCodeType, 1);
  EXPECT_EQ(again.TestXfdTime, 150);
  // The name is kept as it was entered and only PaletteImagePath is made absolute, so a relative
  // name is still relative after a save.
  EXPECT_EQ(again.PaletteImageFile, "pal/colours.bmp");
  EXPECT_EQ(again.PaletteImagePath, dir.Path("pal/colours.bmp"));
  EXPECT_EQ(again.BitMode, 1);
  EXPECT_EQ(again.GradationMode, 7);
  // Device keys reach both files.
  EXPECT_EQ(again.ProgramIni.ReadInteger("General", "AreaNo", 0), 30);
  EXPECT_EQ(again.DataSetIni.ReadInteger("TimeCode", "CodeType", 0), 1);
  // Gradation settings belong to the program and not to the data set, so copying another set's INI
  // does not change them.
  EXPECT_FALSE(again.DataSetIni.ValueExists("Gradation", "GradationMode"));

  // Reads the ENV file without the settings object, to check the bytes of the record itself.
  EnvRecord env{};
  EnvLoadResult loaded;
  LoadEnv(dir.path(), env, loaded);
  EXPECT_EQ(ReadSjisField(env.DataTitle, kNameWidth), "本番");
  EXPECT_EQ(PackedCopy(env.AreaNoCopy), 30);
  EXPECT_EQ(PackedCopy(env.LastRun.Program), 3);  // the last manual run is kept whole
  EXPECT_EQ(PackedCopy(env.LastRun.TopLine), 4);
  EXPECT_EQ(PackedCopy(env.LastRun.EndLine), 5);
  EXPECT_EQ(PackedCopy(env.LastRun.RunMode), 1);
}

TEST(EnvironmentData, ReloadReadsTheCopiedDataSetIniAndReopensDevicesInOrder) {
  TempFolder dir;
  EnvironmentData env(dir.path());
  std::vector<std::string> calls;
  DataSetReloadHooks& h = env.ReloadHooks;
  h.SetArtNetPortAddresses = [&](int rx, int tx) {
    calls.push_back("artnet " + std::to_string(rx) + " " + std::to_string(tx));
  };
  // Records TimeCodeType at the moment of the call. The expected "release tc 0" shows that the old
  // type is still in place when the device is released; storing the new type first would give 1
  // here.
  h.ReleaseTimeCode = [&] { calls.push_back("release tc " + std::to_string(env.TimeCodeType)); };
  h.InitialiseTimeCode = [&](int type) { calls.push_back("init tc " + std::to_string(type)); };
  h.SetClearRxData = [&](bool clear) { calls.push_back("clear " + std::to_string(clear)); };
  h.SetOscDefaultPort = [&](int port) { calls.push_back("osc " + std::to_string(port)); };
  h.ReopenMidiOutput = [&](int d) { calls.push_back("midi out " + std::to_string(d)); };
  h.ReopenMidiInput = [&](int d) { calls.push_back("midi in " + std::to_string(d)); };
  // front() needs at least one name, which the INI below provides.
  h.SetSntpServers = [&](const std::vector<std::string>& s) {
    calls.push_back("sntp " + std::to_string(s.size()) + " " + s.front());
  };

  // The data-set manager copies another set's INI over the file.
  WriteIni(dir.Path("MRVQDAT.INI"),
           "[General]\nAreaNo=40\nRxUniverse=1\nTxUniverse=2\nNotAskClose=1\n"
           "[TimeCode]\nCodeType=1\n[ComPort]\nClearRxData=1\n[OSC]\nLocalPort=9001\n"
           "[MidiPort]\nOutDriver=3\nInDriver=4\n[SNTP]\nServerList1=\nServerList2=a.example\n");
  // The file was changed behind the object's back, so everything has to be read from disk again.
  env.ReloadDataSetSettings();
  EXPECT_EQ(env.AreaNo, 40);
  EXPECT_TRUE(env.NotAskClose);
  // The order is part of the check: time code is released before it is started with the new type.
  // The empty ServerList1 is dropped, which leaves a.example plus two defaults, 3 names in all.
  EXPECT_EQ(calls, (std::vector<std::string>{"artnet 1 2", "release tc 0", "init tc 1", "clear 1",
                                             "osc 9001", "midi out 3", "midi in 4",
                                             // keys 3 and 4 are missing: their defaults
                                             "sntp 3 a.example"}));

  env.ReloadHooks = {};
  env.ReloadDataSetSettings();  // hooks left unset are skipped
}

TEST(EnvironmentData, DeviceKeysGoToBothFilesAndRemovedServersStayRemoved) {
  TempFolder dir;
  EnvironmentData env(dir.path());
  ASSERT_TRUE(env.WriteIntegerBoth("MidiPort", "OutDriver", 5));
  ASSERT_TRUE(env.WriteBoolBoth("ComPort", "ClearRxData", true));
  ASSERT_TRUE(env.WriteStringBoth("OSC", "Note", "x"));
  // Both files must agree, because a later data set without [General] takes its device keys from
  // the program INI. The path in the message tells which file differs.
  for (IniFile* ini : {&env.DataSetIni, &env.ProgramIni}) {
    EXPECT_EQ(ini->ReadInteger("MidiPort", "OutDriver", 0), 5) << ini->Path();
    EXPECT_EQ(ini->ReadString("ComPort", "ClearRxData", ""), "1") << ini->Path();
    EXPECT_EQ(ini->ReadString("OSC", "Note", ""), "x") << ini->Path();
  }

  // Six names, more than the four defaults, show that the list is not cut at four.
  std::vector<std::string> six = {"a", "b", "c", "d", "e", "f"};
  ASSERT_TRUE(env.WriteSntpServerList(six));
  EXPECT_EQ(env.ReadSntpServerList(), six);
  // Going from six names to one must leave no old name behind. The keys that are no longer used
  // are emptied and not deleted, because a missing key 2, 3 or 4 would bring its default server
  // back.
  ASSERT_TRUE(env.WriteSntpServerList({"b"}));
  EXPECT_EQ(env.ReadSntpServerList(), std::vector<std::string>{"b"});
  // The default "?" tells an empty value from a missing key: "" means that the key is there and
  // blank.
  EXPECT_EQ(env.ProgramIni.ReadString("SNTP", "ServerList6", "?"), "");
}

TEST(EnvironmentData, ReadOnlyChangesNothingInTheFolder) {
  TempFolder dir;
  WriteIni(dir.Path("QZT.INI"), "[General]\nAreaNo=27\n[SNTP]\nServerList1=p.example\n");
  const std::string before = ReadWholeFile(dir.Path("QZT.INI")).value();
  // Works from the program INI alone, since the data-set INI that would normally be created is not
  // written.
  EnvironmentData env(dir.path(), SettingsAccess::ReadOnly);
  EXPECT_EQ(env.AreaNo, 27);  // as the migration would give
  EXPECT_EQ(env.ReadSntpServerList(),
            (std::vector<std::string>{"p.example", "ntp.jst.mfeed.ad.jp", "time.google.com",
                                      "pool.ntp.org"}));
  // Writes report false in this mode, so a caller has to look at the result to learn that nothing
  // was stored.
  EXPECT_FALSE(env.SaveAllSettings(env.Env.LastRun));
  EXPECT_FALSE(env.WriteIntegerBoth("General", "AreaNo", 1));
  EXPECT_FALSE(env.SaveDialogPlacement("Palette", DialogPlacement{}));
  int entries = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
  // The one entry is QZT.INI itself. A SOUND or DMXHDR folder, a data-set INI or an ENV file would
  // raise the count.
  EXPECT_EQ(entries, 1);
  EXPECT_EQ(ReadWholeFile(dir.Path("QZT.INI")).value(), before);
}

TEST(EnvironmentData, MakeAbsoluteFileNamePutsTheProgramFolderInFrontOfRelativeNames) {
  TempFolder dir;
  EnvironmentData env(dir.path());
  // Created after env was built, so the check for the file takes place at the call and not at
  // start.
  ASSERT_TRUE(WriteFileAtomic(dir.Path("PALETTE.BMP"), "BM"));
  std::string relative = "PALETTE.BMP";
  // The name is changed in place, and the result tells whether the file exists.
  EXPECT_TRUE(env.MakeAbsoluteFileName(relative));
  EXPECT_EQ(relative, dir.Path("PALETTE.BMP"));
  std::string absolute = "/no/such/file.bmp";
  EXPECT_FALSE(env.MakeAbsoluteFileName(absolute));
  EXPECT_EQ(absolute, "/no/such/file.bmp");
  std::string empty;
  // An empty name gives false, although the folder it would be joined to exists.
  EXPECT_FALSE(env.MakeAbsoluteFileName(empty));

  WriteIni(dir.Path("QZT.INI"), "[Palette]\nImgFile=PALETTE.BMP\n");
  EnvironmentData withPalette(dir.path());
  EXPECT_EQ(withPalette.PaletteImageFile, "PALETTE.BMP");
  EXPECT_EQ(withPalette.PaletteImagePath, dir.Path("PALETTE.BMP"));
  EXPECT_TRUE(withPalette.PaletteImageFound);
}

}  // namespace
}  // namespace qzt
