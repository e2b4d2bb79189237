/*
 * Checks how DOS paths become host paths and back, against a real folder tree whose drives are set
 * through environment variables. Each fixture test gets a fresh tree, environment and file system
 * object. The current directory belongs to the whole process, so steps inside a test build on one
 * another. An unmapped drive gives 3 from ToHost but 15 from ChangeDir.
 */
#include "platform/dos_fs.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/dos_error.h"
#include "platform/host_temp_dir.h"

namespace fv::platform {
namespace {

// Drive C is <tmp>/c (current at the start), drive D is <tmp>/d, <tmp>/host is on no drive.
class DosFsTest : public ::testing::Test {
 protected:
  // The drive variables are set after fs_ was built from env_, so the tests rely on fs_ seeing
  // later changes. D's value ends in a slash to show that results don't double it.
  DosFsTest() {
    dir_.MakeDir("c/DOCS/sub");
    dir_.MakeDir("d/data");
    dir_.MakeDir("host/work");
    dir_.Write("c/DOCS/Guide.Lnk", "x");
    env_.Set("FV_DRIVE_C", dir_.Path("c"));
    env_.Set("FV_DRIVE_D", dir_.Path("d") + "/");
    EXPECT_EQ(chdir(dir_.Path("c").c_str()), 0);
  }

  // Folds result and failure into one string, so a table row can expect either a path or "error
  // 3".
  std::string Host(std::string_view dos) {
    std::string host;
    int rc = fs_.ToHost(dos, &host);
    return rc == 0 ? host : "error " + std::to_string(rc);
  }

  // Declared first and so destroyed last; env_ must precede fs_, which is built from it.
  host_test::HostTempDir dir_;
  Environment env_;
  DosFileSystem fs_{env_};
};

// Existing parts come back in the spelling on disk. Only the last part may be missing; a missing
// folder before it is an error.
TEST_F(DosFsTest, ToHostMapsDrivesSeparatorsCaseAndDots) {
  const std::string c = dir_.Path("c");
  struct Case {
    const char* dos;
    std::string host;
  } cases[] = {
      {"DOCS\\GUIDE.LNK", c + "/DOCS/Guide.Lnk"},
      {"docs/guide.lnk", c + "/DOCS/Guide.Lnk"},
      {"C:\\DOCS\\GUIDE.LNK", c + "/DOCS/Guide.Lnk"},
      {"c:/Docs\\guide.LNK", c + "/DOCS/Guide.Lnk"},
      {"\\docs\\SUB", c + "/DOCS/sub"},
      {"DOCS\\NEW.TXT", c + "/DOCS/NEW.TXT"},  // a name to be created stays as given
      {"DOCS\\SUB\\..\\.\\GUIDE.LNK", c + "/DOCS/Guide.Lnk"},
      {"..\\..\\DOCS\\GUIDE.LNK", c + "/DOCS/Guide.Lnk"},  // ".." stops at the root
      {"C:\\", c},
      {"C:", c},
      {"", c},
      {"D:\\DATA\\X.DOC", dir_.Path("d") + "/data/X.DOC"},
      {"d:data", dir_.Path("d") + "/data"},  // another drive: from its root
      {"Q:\\X", "error 3"},                  // unmapped drive
      {"MISSING\\X.DOC", "error 3"},
      {"DOCS\\GUIDE.LNK\\X", "error 3"},  // a file is no directory
  };
  for (const Case& k : cases) EXPECT_EQ(Host(k.dos), k.host) << k.dos;
}

// Needs a case-sensitive host file system, or the three spellings would be one file.
TEST_F(DosFsTest, CaseInsensitiveLookupPrefersExactThenByteOrder) {
  dir_.Write("c/abc", "");
  dir_.Write("c/Abc", "");
  dir_.Write("c/ABC", "");
  dir_.Write("c/xyz", "");
  EXPECT_EQ(Host("Abc"), dir_.Path("c/Abc"));
  EXPECT_EQ(Host("aBC"), dir_.Path("c/ABC"));  // "ABC" < "Abc" < "abc"
  EXPECT_EQ(Host("XYZ"), dir_.Path("c/xyz"));
}

// Each row starts where the previous one ended, and a failed change must leave the directory
// alone.
TEST_F(DosFsTest, ChangeDirMovesTheProcessAndCurrentDirShowsDosForm) {
  struct Step {
    const char* path;
    int rc;
    const char* after;
  } steps[] = {
      {"docs", 0, "C:\\DOCS"},
      {"SUB", 0, "C:\\DOCS\\sub"},
      {"..", 0, "C:\\DOCS"},
      {"C:", 0, "C:\\DOCS"},  // the drive alone keeps the directory of the current drive
      {"NOPE", 3, "C:\\DOCS"},
      {"GUIDE.LNK", 3, "C:\\DOCS"},
      {"Q:", 15, "C:\\DOCS"},
      {"Q:\\X", 15, "C:\\DOCS"},
      {"d:", 0, "D:\\"},
      {"DATA", 0, "D:\\data"},
      {"c:\\docs\\", 0, "C:\\DOCS"},
      {"\\", 0, "C:\\"},
      {"", 0, "C:\\"},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(fs_.ChangeDir(s.path), s.rc) << s.path;
    EXPECT_EQ(fs_.CurrentDir(), s.after) << s.path;
  }
  EXPECT_EQ(std::filesystem::current_path().string(), dir_.Path("c"));
}

TEST_F(DosFsTest, OverlappingDrivesKeepTheDriveMadeCurrent) {
  env_.Set("FV_DRIVE_E", dir_.Path("c/DOCS"));
  EXPECT_EQ(fs_.ChangeDir("C:\\DOCS"), 0);
  EXPECT_EQ(fs_.CurrentDir(), "C:\\DOCS");
  EXPECT_EQ(fs_.ChangeDir("E:"), 0);
  EXPECT_EQ(fs_.CurrentDir(), "E:\\");
  EXPECT_EQ(fs_.ExpandPath("X.DOC"), "E:\\X.DOC");
}

TEST_F(DosFsTest, OutsideEveryDriveTheHostPathIsTheDosPath) {
  ASSERT_EQ(chdir(dir_.Path("host/work").c_str()), 0);
  std::string dos = dir_.Path("host/work");
  for (char& ch : dos) {
    if (ch == '/') ch = '\\';
  }
  EXPECT_EQ(fs_.CurrentDir(), dos);
  // The 5 characters cut off are "\work", which leaves the parent folder that ".." leads to.
  EXPECT_EQ(fs_.ExpandPath("..\\A.TXT"), dos.substr(0, dos.size() - 5) + "\\A.TXT");
  EXPECT_EQ(Host("..\\work\\A.TXT"), dir_.Path("host/work/A.TXT"));
  EXPECT_EQ(Host(dos + "\\B"), dir_.Path("host/work/B"));
  EXPECT_EQ(fs_.ChangeDir("C:"), 0);
  EXPECT_EQ(fs_.CurrentDir(), "C:\\");
}

TEST_F(DosFsTest, HostPathsIntoADriveFolderNameThatPlace) {
  EXPECT_EQ(Host(dir_.Path("c/docs/guide.lnk")), dir_.Path("c/DOCS/Guide.Lnk"));
  EXPECT_EQ(fs_.ExpandPath(dir_.Path("d/data/")), "D:\\data\\");
  // Dots are folded before the drive is picked: d/../c/x becomes c/x, hence C: and not D:.
  EXPECT_EQ(fs_.ExpandPath(dir_.Path("d/../c/x")), "C:\\x");
  EXPECT_EQ(fs_.ExpandPath("\\DOCS\\X"), "C:\\DOCS\\X");  // a DOS path stays one
  EXPECT_EQ(fs_.ChangeDir(dir_.Path("d/data")), 0);
  EXPECT_EQ(fs_.CurrentDir(), "D:\\data");
}

// Expansion works on names that don't exist and keeps their case, but raises the drive letter,
// even an unmapped one. A trailing separator survives.
TEST_F(DosFsTest, ExpandPathResolvesAgainstTheCurrentDirectory) {
  ASSERT_EQ(fs_.ChangeDir("DOCS"), 0);
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"GUIDE.DOC", "C:\\DOCS\\GUIDE.DOC"},
      {"sub/x.doc", "C:\\DOCS\\sub\\x.doc"},
      {"..", "C:\\"},
      {"..\\..\\..", "C:\\"},
      {"..\\NEW\\", "C:\\NEW\\"},
      {"\\A\\.\\B", "C:\\A\\B"},
      {"C:x", "C:\\DOCS\\x"},
      {"d:x", "D:\\x"},
      {"q:\\a\\..\\b", "Q:\\b"},
      {"", "C:\\DOCS"},
      {".", "C:\\DOCS"},
  };
  for (const Case& k : cases) EXPECT_EQ(fs_.ExpandPath(k.in), k.out) << k.in;
}

// The directory runs through the last separator or drive colon, and the extension starts at the
// last dot after it. Joining the three parts gives the input back, so DIR.X\NAME has no extension.
TEST(SplitPathTest, SplitsLikeDos) {
  struct Case {
    const char* path;
    const char* dir;
    const char* name;
    const char* ext;
  } cases[] = {
      {"C:\\FV\\GUIDE.DOC", "C:\\FV\\", "GUIDE", ".DOC"},
      {"GUIDE", "", "GUIDE", ""},
      {"a.b.c", "", "a.b", ".c"},
      {"C:X.TXT", "C:", "X", ".TXT"},
      {"docs/x.txt", "docs/", "x", ".txt"},
      {"DIR.X\\NAME", "DIR.X\\", "NAME", ""},
      {"C:\\FV\\", "C:\\FV\\", "", ""},
      {"NAME.", "", "NAME", "."},
      {"", "", "", ""},
  };
  for (const Case& k : cases) {
    PathParts p = DosFileSystem::SplitPath(k.path);
    EXPECT_EQ(p.dir, k.dir) << k.path;
    EXPECT_EQ(p.name, k.name) << k.path;
    EXPECT_EQ(p.ext, k.ext) << k.path;
  }
}

}  // namespace
}  // namespace fv::platform
