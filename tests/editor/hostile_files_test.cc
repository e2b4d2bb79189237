// fvedit on a document one of whose files is a device or a pipe: the frame file is refused,
// a link or location file ends the program with the run-time error that names it, an index
// that cannot be opened is none; nothing is read for ever.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>

#include "docstore/links.h"
#include "editor/editor_scenario.h"
#include "platform/dos_error.h"
#include "platform/program.h"
#include "support/guarded_run.h"

namespace fv::editor {
namespace {

using testing::ScriptExhausted;
using testing::TestPlatform;

constexpr char kNoIndex[] = "No Index File In Use - Press A Key To Continue";

TEST(HostileFilesTest, AFileThatIsADeviceOrAPipeIsNeverReadForEver) {
  const std::vector<testing::HostileFileKind> kinds = testing::HostileFileKinds();
  // What the author is told: the refusal's end report, the run-time error, or a message.
  const struct {
    const char* file;
    const char* keys;
    const char* told;
  } cases[] = {
      {"1.DOC", "", "1.DOC: access denied"},
      {"1.LNK", "", "DOS error 5 (access denied) on 1.LNK"},
      {"1.LOC", "", "DOS error 5 (access denied) on 1.LOC"},
      {"1.NDX", "C-F10 'x' Enter", kNoIndex},
      {"1.NDX", "A-F10", kNoIndex},
  };
  for (const auto& kind : kinds) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.file) + " as " + kind.kind + ", keys " + c.keys);
      const std::string failure = testing::RunGuarded([&]() -> std::string {
        TestPlatform tp;
        InstallDocument(tp, {{{"To " + testing::TextLinkMarkup("Two")}}, {{"two"}}},
                        {{1, {docstore::TextLinkLine(1, "Two", 2)}}});
        tp.WriteFile("1.NDX", "ONE:1\r\n");
        std::filesystem::remove(tp.Path(c.file));
        kind.make(tp.Path(c.file));
        platform::TakeEndReports();
        tp.Keys("1 Enter");
        tp.Keys(c.keys);
        std::string told;
        try {
          RunEdit(tp.platform(), {});
        } catch (const ScriptExhausted&) {
        } catch (const platform::IoError& e) {
          told = e.what();
        }
        for (const std::string& r : platform::TakeEndReports()) told += r;
        told += tp.Row(1);
        if (told.find(c.told) == std::string::npos) return "told: " + told + "\n" + tp.Screen();
        return "";
      });
      EXPECT_EQ(failure, "");
    }
  }
}

}  // namespace
}  // namespace fv::editor
