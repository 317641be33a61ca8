#include "util/IniFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <filesystem>

#include "OrdinaryFileAccess.h"
#include "TempFolder.h"
#include "util/FileIo.h"
#include "util/ShiftJis.h"

namespace qzt {
namespace {

TEST(IniFile, MissingFileSectionOrKeyGivesTheDefault) {
  TempFolder dir;
  IniFile ini(dir.Path("NONE.INI"));
  EXPECT_EQ(ini.ReadString("General", "Editor", "xdg-open"), "xdg-open");
  EXPECT_EQ(ini.ReadInteger("General", "AreaNo", 13), 13);
  EXPECT_TRUE(ini.ReadBool("General", "UseSNTP", true));
  EXPECT_FALSE(ini.SectionExists("General"));
  EXPECT_FALSE(FileExists(ini.Path()));  // reading never creates the file

  ASSERT_TRUE(WriteFileAtomic(ini.Path(), "[General]\r\nAreaNo=27\r\n"));
  EXPECT_EQ(ini.ReadInteger("General", "DispInterval", 60), 60);
  EXPECT_EQ(ini.ReadInteger("Palette", "AreaNo", 13), 13);
}

TEST(IniFile, SectionsAndKeysIgnoreCaseAndValuesLoseBlanksAndQuotes) {
  TempFolder dir;
  std::string path = dir.Path("QZT.INI");
  ASSERT_TRUE(WriteFileAtomic(path,
                              "[general]\r\n"
                              "  areano = 27  \r\n"
                              "Copyright=\"  quoted  \"\r\n"
                              "Editor = 'kate'\r\n"));
  IniFile ini(path);
  EXPECT_TRUE(ini.SectionExists("GENERAL"));
  EXPECT_TRUE(ini.ValueExists("General", "AREANO"));
  EXPECT_EQ(ini.ReadInteger("General", "AreaNo", 13), 27);
  EXPECT_EQ(ini.ReadString("General", "COPYRIGHT", ""), "  quoted  ");
  EXPECT_EQ(ini.ReadString("General", "editor", ""), "kate");
}

TEST(IniFile, WritesKeepCommentsUnknownLinesAndKeySpelling) {
  TempFolder dir;
  std::string path = dir.Path("QZT.INI");
  ASSERT_TRUE(WriteFileAtomic(path,
                              "; kept comment\n"
                              "[General]\n"
                              "areano=27\n"
                              "stray text\n"
                              "\n"
                              "[Color]\n"
                              "Back=1\n"));
  IniFile ini(path);
  ASSERT_TRUE(ini.WriteInteger("GENERAL", "AreaNo", 5));         // existing key, other case
  ASSERT_TRUE(ini.WriteBool("General", "UseSNTP", true));        // new key in a section
  ASSERT_TRUE(ini.WriteString("EditInfo", "TestStepTime", "100"));  // new section
  EXPECT_EQ(ReadWholeFile(path).value(),
            "; kept comment\r\n"
            "[General]\r\n"
            "areano=5\r\n"
            "stray text\r\n"
            "UseSNTP=1\r\n"
            "\r\n"
            "[Color]\r\n"
            "Back=1\r\n"
            "[EditInfo]\r\n"
            "TestStepTime=100\r\n");
}

TEST(IniFile, EveryWriteReachesTheFileInShiftJis) {
  TempFolder dir;
  std::string path = dir.Path("MRVQDAT.INI");
  IniFile writer(path);
  ASSERT_TRUE(writer.WriteString("General", "Copyright", "照明 テスト"));
  EXPECT_EQ(ReadWholeFile(path).value(), Utf8ToSjis("[General]\r\nCopyright=照明 テスト\r\n"));

  IniFile reader(path);
  EXPECT_EQ(reader.ReadString("General", "Copyright", ""), "照明 テスト");
  // A change made by someone else (a data set copied over the file) is seen at once.
  ASSERT_TRUE(writer.WriteInteger("General", "AreaNo", 40));
  EXPECT_EQ(reader.ReadInteger("General", "AreaNo", 13), 40);
  ASSERT_TRUE(WriteFileAtomic(path, "[SNTP]\r\nServerList1=a\r\n"));
  EXPECT_FALSE(reader.SectionExists("General"));
  // ...and a write after such a change keeps what the other writer put there.
  ASSERT_TRUE(reader.WriteString("SNTP", "ServerList2", "b"));
  EXPECT_EQ(IniFile(path).ReadString("SNTP", "ServerList1", ""), "a");
}

TEST(IniFile, ReadIntegerAcceptsSignAndHexAndRejectsGarbage) {
  struct Case {
    const char* text;
    int expected;
  };
  const Case cases[] = {
      {"42", 42},           {"  -7 ", -7},           {"+5", 5},
      {"0x1F", 31},         {"0XfF", 255},           {"$10", 16},
      {"-0x10", -16},       {"0xFFFFFFFF", -1},      {"-2147483648", INT_MIN},
      {"2147483647", INT_MAX}, {"2147483648", -99},  {"0x100000000", -99},
      {"12abc", -99},       {"", -99},               {"0x", -99},
      {"-", -99},           {"1 2", -99},            {"1.5", -99},
  };
  TempFolder dir;
  IniFile ini(dir.Path("T.INI"));
  for (const Case& c : cases) {
    ASSERT_TRUE(ini.WriteString("S", "K", c.text));
    EXPECT_EQ(ini.ReadInteger("S", "K", -99), c.expected) << '"' << c.text << '"';
  }
  ASSERT_TRUE(ini.WriteString("S", "B", "2"));
  EXPECT_TRUE(ini.ReadBool("S", "B", false));
  ASSERT_TRUE(ini.WriteBool("S", "B", false));
  EXPECT_EQ(ini.ReadString("S", "B", ""), "0");
  EXPECT_FALSE(ini.ReadBool("S", "B", true));
  ASSERT_TRUE(ini.WriteString("S", "B", "yes"));
  EXPECT_TRUE(ini.ReadBool("S", "B", true));
}

TEST(IniFile, RefusedOrFailedWritesLeaveFileAndMemoryUnchanged) {
  TempFolder dir;
  std::string path = dir.Path("QZT.INI");
  IniFile ini(path);
  ASSERT_TRUE(ini.WriteString("General", "Editor", "kate"));
  const std::string before = ReadWholeFile(path).value();

  EXPECT_FALSE(ini.WriteString("General", "Editor", "x\r\n[General]\r\nAreaNo=1"));
  EXPECT_FALSE(ini.WriteString("General", "Area=No", "1"));
  EXPECT_FALSE(ini.WriteString("Gen]eral", "AreaNo", "1"));
  EXPECT_FALSE(ini.WriteString("General", "", "1"));
  EXPECT_EQ(ReadWholeFile(path).value(), before);
  EXPECT_EQ(ini.ReadString("General", "Editor", ""), "kate");

  IniFile nowhere(dir.Path("no-such-folder/QZT.INI"));
  EXPECT_FALSE(nowhere.WriteInteger("General", "AreaNo", 27));
  EXPECT_EQ(nowhere.ReadInteger("General", "AreaNo", 13), 13);
  EXPECT_FALSE(nowhere.SectionExists("General"));
}

TEST(IniFile, AFileThatIsThereButCannotBeReadGivesDefaultsAndIsNeverWritten) {
  TempFolder dir;
  const std::string folder = dir.Path("QZT.INI"), locked = dir.Path("MRVQDAT.INI");
  const std::string stored = "[General]\r\nAreaNo=27\r\n[SNTP]\r\nServerList1=a\r\n";
  std::filesystem::create_directory(folder);
  ASSERT_TRUE(WriteFileAtomic(locked, stored));
  ASSERT_EQ(::chmod(locked.c_str(), 0), 0);

  struct Case {
    std::string path;
    const char* reason;
    bool asOrdinaryUser;  // root reads any file
  };
  const Case cases[] = {{folder, "not a regular file", false}, {locked, "Permission denied", true}};
  bool skipped = false;
  for (const Case& c : cases) {
    auto check = [&] {
      IniFile ini(c.path);
      EXPECT_EQ(ini.ReadInteger("General", "AreaNo", 13), 13) << c.path;
      EXPECT_TRUE(ini.Problem().IsUnreadable()) << c.path;
      EXPECT_EQ(ini.Problem().Reason(), c.reason) << c.path;
      EXPECT_FALSE(ini.WriteInteger("General", "AreaNo", 5)) << c.path;
      EXPECT_FALSE(ini.Flush()) << c.path;
    };
    if (!c.asOrdinaryUser) {
      check();
    } else if (!RunWithOrdinaryFileAccess(check)) {
      skipped = true;
    }
  }
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  if (skipped) GTEST_SKIP() << "cannot take file permissions away from root here";
  EXPECT_EQ(ReadWholeFile(locked).value_or(""), stored);
  struct stat st {};
  ASSERT_EQ(::stat(locked.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0u);
}

}  // namespace
}  // namespace qzt
