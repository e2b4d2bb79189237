// The reader on a document one of whose files is a device or a pipe: the frame file cannot be
// opened, a link or location file that cannot be opened gives a document without links, an
// index that cannot be opened is none; nothing is read for ever.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>

#include "docstore/links.h"
#include "platform/program.h"
#include "reader/reader.h"
#include "support/docstore_fixtures.h"
#include "support/guarded_run.h"
#include "support/test_platform.h"

namespace fv::reader {
namespace {

using testing::FixtureDocument;
using testing::ScriptExhausted;
using testing::TestPlatform;

void Install(TestPlatform& tp) {
  FixtureDocument d;
  d.base_name = "G";
  d.frames = {{{"To " + testing::TextLinkMarkup("Two")}}, {{"two"}}};
  d.links[1] = {docstore::TextLinkLine(1, "Two", 2)};
  d.index_lines = {"ONE:1"};
  testing::WriteCatalogue(tp, {testing::WriteDocument(tp, d, "Good")});
}

// What the reader shows on row `row` after `keys`, run in the catalogue or on `args`.
std::string RowAfter(TestPlatform& tp, const std::string& keys, const platform::Args& args,
                     int row) {
  tp.Keys(keys);
  try {
    RunReader(tp.platform(), args);
  } catch (const ScriptExhausted&) {
  }
  return tp.Row(row);
}

TEST(HostileFilesTest, AFileThatIsADeviceOrAPipeIsNeverReadForEver) {
  const std::vector<testing::HostileFileKind> kinds = testing::HostileFileKinds();
  const struct {
    const char* file;
    const char* keys;
    platform::Args args;
    int row;
    std::string shown;
  } cases[] = {
      // The frame file: the catalogue's choice and the command line say it cannot be opened.
      {"G.DOC", "1 Enter", {}, 1, "Access Denied - Press A Key"},
      {"G.DOC", "", {"G.DOC"}, 1, "Error Opening Document - Press A Key"},
      // A link or location file: the frame is read without links.
      {"G.LNK", "1 Enter", {}, 3, "To \x11Two\x10"},
      {"G.LOC", "1 Enter", {}, 3, "To \x11Two\x10"},
      // The index: the list and the search find none.
      {"G.NDX", "1 Enter I", {}, 1, "No Index File In Use - Press A Key To Continue"},
      {"G.NDX", "1 Enter i 'one' Enter", {}, 1, "No Index File In Use - Press A Key To Continue"},
  };
  for (const auto& kind : kinds) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.file) + " as " + kind.kind + ", keys " + c.keys);
      const std::string failure = testing::RunGuarded([&]() -> std::string {
        TestPlatform tp;
        Install(tp);
        std::filesystem::remove(tp.Path(c.file));
        kind.make(tp.Path(c.file));
        const std::string shown = RowAfter(tp, c.keys, c.args, c.row);
        if (shown.rfind(c.shown, 0) != 0) return "row shows \"" + shown + "\"\n" + tp.Screen();
        return "";
      });
      EXPECT_EQ(failure, "");
    }
  }
}

TEST(HostileFilesTest, TheEndReportNamesTheFrameFileThatCannotBeOpened) {
  TestPlatform tp;
  Install(tp);
  std::filesystem::remove(tp.Path("G.DOC"));
  std::filesystem::create_symlink("/dev/zero", tp.Path("G.DOC"));
  platform::TakeEndReports();
  tp.Keys("x");
  EXPECT_EQ(RunReader(tp.platform(), {"G.DOC"}), 0);
  const std::vector<std::string> reports = platform::TakeEndReports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find("G.DOC: "), std::string::npos) << reports[0];
  EXPECT_NE(reports[0].find("access denied"), std::string::npos) << reports[0];
}

}  // namespace
}  // namespace fv::reader
