// Conversions under failing disks and kills: the N-th open, write, close, rename or unlink
// fails (a full disk, an input/output error, a write that only half goes on), over every N of
// a conversion; the program is killed at random moments of a long one; two conversions
// register at the same moment. After each, every document the catalogue names opens and
// pages, the catalogue holds only whole records and those of the earlier documents unchanged,
// and no document that failed stays registered or leaves files.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "convert/convert.h"
#include "docstore/catalogue.h"
#include "docstore/frame_file.h"
#include "docstore/links.h"
#include "docstore/records.h"
#include "platform/dos_error.h"
#include "support/file_faults.h"
#include "support/test_platform.h"

namespace fv::convert {
namespace {

namespace stdfs = std::filesystem;
using docstore::CatalogueEntry;
using platform::FileOperation;
using testing::FileFaults;
using testing::ScriptExhausted;
using testing::TestPlatform;

constexpr int kEntrySize = docstore::kCatalogueRecordSize;

std::string Lines(int count, const std::string& word = "Line") {
  std::string text;
  for (int i = 1; i <= count; ++i) text += word + " " + std::to_string(i) + "\r\n";
  return text;
}

std::string Keys(const std::string& source, const std::string& description) {
  return "'C:\\TEXT\\" + source + "' Enter '" + description + "' Enter 'C:\\DOCS' Enter Enter";
}

// Pages through the document from its start frame as PgDn does: every frame reads, each
// frame's previous frame is the one before, the ring comes back to the start after the last
// frame, and the link and location files are there for every frame.
::testing::AssertionResult Pages(const platform::DosFileSystem& fs, const CatalogueEntry& e) {
  docstore::FrameFile frames;
  if (frames.Open(fs, docstore::FrameFilePath(e), false) != 0) {
    return ::testing::AssertionFailure() << e.description << ": the frame file does not open";
  }
  try {
    const int32_t last = frames.LastFrame();
    int32_t at = e.start_frame;
    for (int32_t step = 0; step < last; ++step) {
      const docstore::FrameRecord f = frames.Read(at);
      if (frames.Read(f.next_frame).prev_frame != at) {
        return ::testing::AssertionFailure()
               << e.description << ": frame " << f.next_frame << " does not lead back to " << at;
      }
      at = f.next_frame;
    }
    if (at != e.start_frame) {
      return ::testing::AssertionFailure() << e.description << ": the ring does not close";
    }
    docstore::LocationFile locations;
    docstore::LinkFile links;
    if (locations.Open(fs, docstore::LocationFilePath(e), false) != 0 ||
        locations.RecordCount() != last + 1 || links.Open(fs, docstore::LinkFilePath(e)) != 0) {
      return ::testing::AssertionFailure() << e.description << ": link or location file";
    }
  } catch (const platform::IoError& err) {
    return ::testing::AssertionFailure() << e.description << ": " << err.what();
  }
  return ::testing::AssertionSuccess();
}

// One conversion of GAMMA with the n-th operation failing: a row of the table.
struct Row {
  std::string outcome;
  std::string verdict;
  bool fired = false;
};

// An installation with two documents made by the converter, kept as bytes so that every case
// starts from the same disk.
class FaultSweep : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    TestPlatform t;
    stdfs::create_directories(t.Path("DOCS"));
    stdfs::create_directories(t.Path("TEXT"));
    t.WriteFile("TEXT/ALPHA.TXT", Lines(45, "Alpha"));
    t.WriteFile("TEXT/BETA.TXT", Lines(30, "Beta"));
    // A long text: many frames, so the frame and location files are written many times.
    t.WriteFile("TEXT/GAMMA.TXT", Lines(1200, "Gamma"));
    for (const auto& [source, description] :
         {std::pair{"ALPHA.TXT", "Alpha"}, std::pair{"BETA.TXT", "Beta"}}) {
      t.Keys(Keys(source, description));
      ASSERT_EQ(RunConvert(t.platform(), {}), 0);
    }
    installation_ = new std::map<std::string, std::string>;
    for (const auto& e : stdfs::recursive_directory_iterator(t.dir())) {
      if (e.is_regular_file()) {
        (*installation_)[stdfs::relative(e.path(), t.dir()).string()] =
            t.ReadFile(stdfs::relative(e.path(), t.dir()).string());
      }
    }
  }
  static void TearDownTestSuite() {
    delete installation_;
    installation_ = nullptr;
  }

  static void Lay(TestPlatform& t) {
    for (const auto& [path, bytes] : *installation_) t.WriteFile(path, bytes);
  }
  static const std::string& EarlierCatalogue() { return installation_->at("docfiles.fv"); }

  // What may become of the document being made: a failed run leaves nothing; one that ended
  // on its own made it whole or refused with a message; a killed one may leave it behind.
  enum class Gamma { kGone, kWholeIfThere, kAny };
  // The state after a run: empty when sound, else what is wrong.
  static std::string Check(TestPlatform& t, Gamma want) {
    std::ostringstream wrong;
    const std::string cat = t.ReadFile("docfiles.fv");
    if (cat.size() % kEntrySize != 0) wrong << "catalogue of " << cat.size() << " bytes; ";
    if (cat.compare(0, EarlierCatalogue().size(), EarlierCatalogue()) != 0) {
      wrong << "earlier entries changed; ";
    }
    bool gamma = false;
    for (size_t n = 1; n < cat.size() / kEntrySize; ++n) {
      const CatalogueEntry e =
          docstore::DecodeEntry(reinterpret_cast<const uint8_t*>(cat.data()) + n * kEntrySize);
      if (docstore::IsDeleted(e)) continue;
      if (e.description == "Gamma") {
        gamma = true;
        // A killed conversion cannot take its entry back.
        if (want == Gamma::kAny) continue;
      }
      if (const auto pages = Pages(t.platform().fs, e); !pages) wrong << pages.message() << "; ";
    }
    if (gamma && want == Gamma::kGone) wrong << "the failed document stays registered; ";
    if (!gamma) {
      for (const auto& f : stdfs::directory_iterator(t.Path("DOCS"))) {
        const std::string name = f.path().filename().string();
        if (name.rfind("GAMMA", 0) == 0) wrong << name << " left behind; ";
      }
    }
    return wrong.str();
  }

  // One conversion of GAMMA with the n-th `op` failing.
  static Row ConvertWithFault(FileOperation op, int n, int error, bool half,
                              const platform::Args& options = {}) {
    TestPlatform t;
    Lay(t);
    t.Keys(Keys("GAMMA.TXT", "Gamma"));
    Row row;
    bool completed = false;
    {
      FileFaults faults{t.platform().fs};
      faults.FailNth(op, n, error, half);
      try {
        completed = RunConvert(t.platform(), options) == 0;
        row.outcome = t.ReadFile("docfiles.fv").size() > EarlierCatalogue().size()
                          ? "completed"
                          : "ended, nothing made";
      } catch (const platform::IoError& e) {
        row.outcome = "run-time error " + std::to_string(e.code()) + " on " + e.file();
      } catch (const ScriptExhausted&) {
        std::string message = t.Row(12).empty() ? t.Row(4) : t.Row(12);
        row.outcome = "waits at \"" + message + "\"";
      }
      row.fired = faults.fired();
    }
    const std::string wrong = Check(t, completed ? Gamma::kWholeIfThere : Gamma::kGone);
    row.verdict = wrong.empty() ? "document readable, catalogue whole" : wrong;
    return row;
  }

  static std::map<std::string, std::string>* installation_;
};

std::map<std::string, std::string>* FaultSweep::installation_ = nullptr;

TEST_F(FaultSweep, EveryFailingFileOperationOfAConversion) {
  const testing::FaultKind kinds[] = {
      {FileOperation::kWrite, ENOSPC, true, "half written, disk full"},
      {FileOperation::kWrite, ENOSPC, false, "disk full"},
      {FileOperation::kWrite, EIO, false, "input/output error"},
      {FileOperation::kOpen, ENOSPC, false, "disk full"},
      {FileOperation::kOpen, EIO, false, "input/output error"},
      {FileOperation::kClose, EIO, false, "input/output error"},
      {FileOperation::kRename, ENOSPC, false, "disk full"},
      {FileOperation::kRename, EIO, false, "input/output error"},
      {FileOperation::kUnlink, EIO, false, "input/output error"},
  };
  std::ostringstream table;
  table << "operation  N    fault                    outcome -> state\n";
  int rows = 0;
  for (const auto& k : kinds) {
    for (int n = 1;; ++n) {
      const Row row = ConvertWithFault(k.op, n, k.error, k.half);
      if (!row.fired) break;
      ++rows;
      table << testing::FaultRowHead(k, n) << row.outcome << " -> " << row.verdict << "\n";
      EXPECT_EQ(row.verdict, "document readable, catalogue whole")
          << testing::OperationName(k.op) << " " << n << " " << k.fault << ": " << row.outcome;
      ASSERT_LT(n, 1000) << "the fault never stops striking";
    }
  }
  std::cout << table.str();
  // Writes, opens, closes and renames all happen in a conversion; there is no unlink in one
  // that succeeds.
  EXPECT_GT(rows, 40);
}

// The options read the text another way and cut it otherwise; the files are written as ever,
// and a failing write of any of them still leaves nothing behind.
TEST_F(FaultSweep, EveryFailingWriteOfAConversionWithTheOptions) {
  const platform::Args options = {"--wrap", "--tabs", "8", "--translit"};
  int rows = 0;
  for (const bool half : {true, false}) {
    for (int n = 1;; ++n) {
      const Row row = ConvertWithFault(FileOperation::kWrite, n, ENOSPC, half, options);
      if (!row.fired) break;
      ++rows;
      EXPECT_EQ(row.verdict, "document readable, catalogue whole")
          << "write " << n << (half ? " half" : "") << ": " << row.outcome;
      ASSERT_LT(n, 1000) << "the fault never stops striking";
    }
  }
  EXPECT_GT(rows, 10);
}

TEST_F(FaultSweep, KilledAtRandomMomentsOfALongConversion) {
  const std::string long_text = Lines(20000, "Gamma");
  auto start_child = [](TestPlatform& t) -> pid_t {
    const pid_t pid = fork();
    if (pid == 0) {
      t.Keys(Keys("GAMMA.TXT", "Gamma"));
      int code = 1;
      try {
        code = RunConvert(t.platform(), {});
      } catch (...) {
      }
      _exit(code);
    }
    return pid;
  };
  // The shortest of three whole conversions here bounds the moments of the kills.
  int64_t whole_us = INT64_MAX;
  for (int i = 0; i < 3; ++i) {
    TestPlatform t;
    Lay(t);
    t.WriteFile("TEXT/GAMMA.TXT", long_text);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = start_child(t);
    ASSERT_GT(pid, 0);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    whole_us = std::min<int64_t>(whole_us, std::chrono::duration_cast<std::chrono::microseconds>(
                                               std::chrono::steady_clock::now() - start)
                                               .count());
  }
  std::mt19937 rng(13);
  std::uniform_int_distribution<int64_t> moment(0, whole_us / 2);
  int killed = 0, taken_back = 0;
  for (int round = 0; round < 16; ++round) {
    TestPlatform t;
    Lay(t);
    t.WriteFile("TEXT/GAMMA.TXT", long_text);
    const pid_t pid = start_child(t);
    ASSERT_GT(pid, 0);
    const int64_t at = moment(rng);
    const timespec pause{static_cast<time_t>(at / 1000000), static_cast<long>(at % 1000000) * 1000};
    nanosleep(&pause, nullptr);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    killed += WIFSIGNALED(status) ? 1 : 0;
    // The next conversion takes back what the killed one left and makes the document anew,
    // asked nothing about files of its names.
    const std::string left = Check(t, Gamma::kAny);
    EXPECT_EQ(left, "") << "killed after " << at << " us of " << whole_us;
    const bool marked =
        stdfs::exists(t.Path("FVCONV." + std::to_string(EarlierCatalogue().size() / kEntrySize)));
    taken_back += marked ? 1 : 0;
    const bool made = t.ReadFile("docfiles.fv").size() > EarlierCatalogue().size() && !marked;
    if (!made) {
      t.Keys(Keys("GAMMA.TXT", "Gamma"));
      EXPECT_EQ(RunConvert(t.platform(), {}), 0) << "killed after " << at << " us";
    }
    const std::string wrong = Check(t, Gamma::kWholeIfThere);
    EXPECT_EQ(wrong, "") << "killed after " << at << " us of " << whole_us;
    EXPECT_EQ(t.ReadFile("docfiles.fv").size(), EarlierCatalogue().size() + kEntrySize);
    for (const auto& f : stdfs::directory_iterator(t.dir())) {
      EXPECT_NE(f.path().filename().string().rfind("FVCONV.", 0), 0u) << f.path();
    }
  }
  std::cout << killed << " of 16 conversions killed within " << whole_us << " us, " << taken_back
            << " of them registered and taken back\n";
  EXPECT_GE(killed, 4);
}

TEST_F(FaultSweep, TwoConversionsStartedTogetherNeverShareARecord) {
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    TestPlatform t;
    Lay(t);
    // Round by round the catalogue offers a free record to both, or none.
    if (round % 2 == 1) {
      std::string cat = t.ReadFile("docfiles.fv");
      cat.replace(kEntrySize + 1, 5, "ALPHA");
      CatalogueEntry alpha =
          docstore::DecodeEntry(reinterpret_cast<const uint8_t*>(cat.data()) + kEntrySize);
      alpha.description = "DELETED";
      const auto bytes = docstore::EncodeEntry(alpha);
      cat.replace(kEntrySize, kEntrySize, reinterpret_cast<const char*>(bytes.data()), kEntrySize);
      t.WriteFile("docfiles.fv", cat);
    }
    t.WriteFile("TEXT/ONE.TXT", Lines(30, "One"));
    t.WriteFile("TEXT/TWO.TXT", Lines(30, "Two"));
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    std::vector<pid_t> children;
    for (const auto& [source, description] :
         {std::pair{"ONE.TXT", "One"}, std::pair{"TWO.TXT", "Two"}}) {
      const pid_t pid = fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        close(go[1]);
        char c;
        if (read(go[0], &c, 1) != 0) _exit(2);
        // The entry takes a while to reach the disk: a second program that found the same
        // record meanwhile would write over it.
        t.platform().fs.SetFaultHook([](FileOperation op, const std::string& name) {
          if (op == FileOperation::kWrite && name == docstore::kCatalogueName) usleep(20000);
          return platform::FileFault{};
        });
        t.Keys(Keys(source, description));
        int code = 1;
        try {
          code = RunConvert(t.platform(), {});
        } catch (...) {
        }
        _exit(code);
      }
      children.push_back(pid);
    }
    close(go[0]);
    close(go[1]);  // both start
    for (const pid_t pid : children) {
      int status = 0;
      waitpid(pid, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const std::string cat = t.ReadFile("docfiles.fv");
    std::multiset<std::string> descriptions;
    for (size_t n = 1; n < cat.size() / kEntrySize; ++n) {
      const CatalogueEntry e =
          docstore::DecodeEntry(reinterpret_cast<const uint8_t*>(cat.data()) + n * kEntrySize);
      descriptions.insert(e.description);
      if (!docstore::IsDeleted(e)) {
        EXPECT_TRUE(Pages(t.platform().fs, e));
      }
    }
    EXPECT_EQ(descriptions.count("One"), 1u);
    EXPECT_EQ(descriptions.count("Two"), 1u);
    EXPECT_EQ(descriptions.count("Beta"), 1u);
  }
}

}  // namespace
}  // namespace fv::convert
