/*
 * Runs DosFile and the functions beside it against real files in a host temporary directory that
 * stands in for drive C. A test lays out host files through dir_, works on them by DOS names
 * through fs_, and then compares codes and bytes on the host side. Opening, creating, renaming,
 * replacing and erasing return a DOS code with 0 for success, while reading, writing, seeking and
 * closing report failure by throwing IoError. Disk failures come from a fault hook on fs_, which
 * stays in force until it is set to nullptr, so tests clear it before steps that must succeed.
 */
#include "platform/dos_file.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <vector>

#include "platform/host_temp_dir.h"

namespace fv::platform {
namespace {

class DosFileTest : public ::testing::Test {
 protected:
  // The members are built before this body runs, so fs_ already exists when the drive is set, and
  // every test relies on it seeing the later value.
  DosFileTest() { env_.Set("FV_DRIVE_C", dir_.root()); }

  // Lines as ReadLine gives them, up to the end of the file.
  std::vector<std::string> Lines(std::string_view bytes, size_t max_len = 255) {
    // Each call overwrites the same file, so a test may call this repeatedly. The upper-case name
    // in Open also goes through the case-insensitive lookup.
    dir_.Write("lines.txt", bytes);
    DosFile f;
    EXPECT_EQ(f.Open(fs_, "LINES.TXT", OpenMode::kRead), 0);
    std::vector<std::string> lines;
    std::string line;
    while (f.ReadLine(&line, max_len)) lines.push_back(line);
    // ReadLine returning false must mean the end of the file, not a line it gave up on.
    EXPECT_TRUE(f.AtEof());
    return lines;
  }

  // The DOS code of an IoError thrown by `op`, or -1 when none is thrown.
  template <typename Op>
  static int ThrownCode(Op op, std::string* file = nullptr) {
    // Only IoError is turned into a code. Another exception type escapes and fails the test
    // instead of passing for -1.
    try {
      op();
    } catch (const IoError& e) {
      if (file != nullptr) *file = e.file();
      return e.code();
    }
    return -1;
  }

  host_test::HostTempDir dir_;
  Environment env_;
  // Must stay below env_: members are initialised in declaration order, and this one is built from
  // env_.
  DosFileSystem fs_{env_};
};

TEST(DosErrorTest, ErrnoMapsToDosCodes) {
  struct Case {
    int err;
    int code;
  } cases[] = {{0, 0},      {ENOENT, 2},  {ENOTDIR, 3},  {EMFILE, 4},  {ENFILE, 4},
               {EACCES, 5}, {EPERM, 5},   {EISDIR, 5},   {EEXIST, 5},  {EBADF, 6},
               {ENOMEM, 8}, {EROFS, 150}, {ENOSPC, 101}, {ENODEV, 152}};
  // Several errno values share one DOS code, such as EMFILE and ENFILE both giving 4, so a failure
  // prints the errno to tell the cases apart.
  for (const Case& k : cases) EXPECT_EQ(DosErrorFromErrno(k.err), k.code) << k.err;
  IoError e(100, "C:\\X.DOC");
  EXPECT_EQ(e.code(), 100);
  EXPECT_EQ(e.file(), "C:\\X.DOC");
  EXPECT_NE(std::string(e.what()).find("100"), std::string::npos);
}

TEST_F(DosFileTest, OpenReportsDosCodes) {
  dir_.MakeDir("docs");
  dir_.Write("docs/Guide.doc", "abc");
  struct Case {
    const char* path;
    OpenMode mode;
    int rc;
  } cases[] = {
      {"DOCS\\GUIDE.DOC", OpenMode::kRead, 0},
      {"c:/docs/guide.doc", OpenMode::kReadWrite, 0},
      {"DOCS\\NONE.DOC", OpenMode::kRead, 2},
      {"NODIR\\GUIDE.DOC", OpenMode::kRead, 3},
      {"Q:\\GUIDE.DOC", OpenMode::kRead, 3},
      {"DOCS", OpenMode::kRead, 5},
      {"", OpenMode::kRead, 2},
  };
  // A missing last name gives 2, a missing directory or unknown drive gives 3, and a directory
  // opened as a file gives 5. A new DosFile for each case keeps is_open() from reflecting an
  // earlier open.
  for (const Case& k : cases) {
    DosFile f;
    EXPECT_EQ(f.Open(fs_, k.path, k.mode), k.rc) << k.path;
    EXPECT_EQ(f.is_open(), k.rc == 0) << k.path;
  }
  DosFile created;
  // Both calls use one object: a failed Create must leave it closed and ready for another attempt.
  EXPECT_EQ(created.Create(fs_, "NODIR\\NEW.DOC"), 3);
  EXPECT_EQ(created.Create(fs_, "DOCS"), 5);
}

TEST_F(DosFileTest, ReadOnlyFileRefusesWriting) {
  // Root may write whatever the mode bits say, so both calls below would succeed.
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  dir_.Write("ro.doc", "abc");
  chmod(dir_.Path("ro.doc").c_str(), 0444);
  DosFile f;
  EXPECT_EQ(f.Open(fs_, "RO.DOC", OpenMode::kReadWrite), 5);
  // The directory itself is writable, and a rename onto a read-only file needs no more than that.
  // The refusal therefore has to come from looking at the existing file, not from the rename.
  EXPECT_EQ(f.Create(fs_, "RO.DOC"), 5);
  EXPECT_EQ(dir_.Read("ro.doc"), "abc");
}

TEST_F(DosFileTest, CreateReusesACaseVariantAndOtherwiseTakesTheNameGiven) {
  dir_.Write("guide.lnk", "old contents");
  DosFile f;
  ASSERT_EQ(f.Create(fs_, "GUIDE.LNK"), 0);
  f.WriteLine("0");
  f.Close();
  ASSERT_EQ(f.Create(fs_, "New.Loc", 4), 0);
  f.Close();
  // The existing file keeps its lower-case spelling although Create was given capitals, while a
  // new file takes the mixed case it was given.
  EXPECT_EQ(dir_.List(""), (std::set<std::string>{"New.Loc", "guide.lnk"}));
  EXPECT_EQ(dir_.Read("guide.lnk"), "0\r\n");
}

TEST_F(DosFileTest, RecordsSeekReadAndWrite) {
  DosFile f;
  // The record size of 4 matches int32_t; Seek, Position and RecordCount then count records, not
  // bytes.
  ASSERT_EQ(f.Create(fs_, "R.LOC", 4), 0);
  for (int i = 0; i < 3; ++i) {
    int32_t v = 100 + i;
    f.WriteRecord(&v);
  }
  EXPECT_EQ(f.RecordCount(), 3);  // counts what is still buffered
  // Goes back into records that may still be in the write buffer. Only record 1 may change, so
  // 100, 101, 102 becomes 100, 7, 102.
  f.Seek(1);
  int32_t v = 7;
  f.WriteRecord(&v);
  EXPECT_EQ(f.Position(), 2);
  f.Seek(0);
  std::vector<int32_t> got(3);
  for (int32_t& g : got) f.ReadRecord(&g);
  EXPECT_EQ(got, (std::vector<int32_t>{100, 7, 102}));
  EXPECT_TRUE(f.AtEof());
  f.Seek(5);  // writing past the end extends the file
  v = 9;
  f.WriteRecord(&v);
  EXPECT_EQ(f.RecordCount(), 6);
  f.Close();
  // Writing record 5 makes records 0 to 5 exist, and 6 records of 4 bytes are 24 bytes. The two
  // skipped records count as part of the file.
  EXPECT_EQ(dir_.Read("R.LOC").size(), 24u);

  // A partial last record counts as none, and reading it is a run-time error 100.
  dir_.Write("short.loc", std::string(10, 'x'));
  // 10 bytes hold two whole records of 4, with 2 bytes left over at record 2.
  ASSERT_EQ(f.Open(fs_, "SHORT.LOC", OpenMode::kRead, 4), 0);
  EXPECT_EQ(f.RecordCount(), 2);
  f.Seek(2);
  std::string file;
  EXPECT_EQ(ThrownCode([&] { f.ReadRecord(&v); }, &file), 100);
  // The error carries the name as passed to Open, not the lower-case name found on the host.
  EXPECT_EQ(file, "SHORT.LOC");
  // A failed read leaves the position where it was, even though two bytes of the record were
  // there.
  EXPECT_EQ(f.Position(), 2);
  // Seeking past the end is allowed in itself; the error comes with the read.
  f.Seek(9);
  EXPECT_EQ(ThrownCode([&] { f.ReadRecord(&v); }), 100);
}

TEST_F(DosFileTest, MisuseThrowsRunTimeErrors) {
  dir_.Write("a.txt", "abc");
  DosFile f;
  EXPECT_EQ(ThrownCode([&] { f.ReadByte(); }), 103);
  ASSERT_EQ(f.Open(fs_, "A.TXT", OpenMode::kRead), 0);
  // The wrong mode is reported by the write call itself, before anything could wait in a buffer
  // for a later flush.
  EXPECT_EQ(ThrownCode([&] { f.WriteText("x"); }), 5);
  f.Close();
  EXPECT_FALSE(f.is_open());
  EXPECT_EQ(ThrownCode([&] { f.Seek(0); }), 103);
  EXPECT_EQ(dir_.Read("a.txt"), "abc");
}

TEST_F(DosFileTest, BytesAcrossBufferBoundariesAndMixedWithWrites) {
  std::string data(200000, '\0');
  // The pattern repeats every 251 bytes, which does not divide the 65536-byte read-ahead, so data
  // taken from the wrong buffer position shows up as a mismatch.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7 % 251);
  dir_.Write("big.bin", data);
  DosFile f;
  ASSERT_EQ(f.Open(fs_, "BIG.BIN", OpenMode::kReadWrite), 0);
  EXPECT_EQ(f.ByteSize(), 200000);
  std::string back;
  // The end is a negative result. Bytes above 127 must come back as positive numbers, or this loop
  // would stop at the first of them.
  for (int c; (c = f.ReadByte()) >= 0;) back.push_back(static_cast<char>(c));
  EXPECT_EQ(back, data);

  // Overwrite a stretch in the middle of what was read ahead, then read over it.
  f.Seek(65530);
  // The 11 bytes cover offsets 65530 to 65540, so six fall before the 65536 boundary and five
  // after it.
  f.WriteBytes("HELLO WORLD", 11);
  f.Seek(65528);
  char buf[16] = {};
  // Reading starts two bytes before the overwritten stretch, which is why the text is expected at
  // buf + 2.
  EXPECT_EQ(f.ReadBytes(buf, 15), 15u);
  EXPECT_EQ(std::string(buf + 2, 11), "HELLO WORLD");
  f.Seek(199998);
  // Two bytes remain after offset 199998. A short count is no error for ReadBytes, unlike a short
  // record for ReadRecord, and the next call gives 0.
  EXPECT_EQ(f.ReadBytes(buf, 16), 2u);
  EXPECT_EQ(f.ReadBytes(buf, 16), 0u);
  f.Close();
  data.replace(65530, 11, "HELLO WORLD");
  EXPECT_EQ(dir_.Read("big.bin"), data);
}

TEST_F(DosFileTest, ReadLineEndings) {
  using L = std::vector<std::string>;
  struct Case {
    std::string bytes;
    L lines;
  } cases[] = {
      {"", {}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb\n", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"a\r\nb", {"a", "b"}},  // no final line end
      {"\r\n\r\n", {"", ""}},
      {"a\r\n\nb", {"a", "", "b"}},
      {"a\n\rb", {"a", "", "b"}},
      {"\xb3\x11x\x10", {"\xb3\x11x\x10"}},
  };
  // CR, LF and CR LF each end one line, but LF CR ends two, so "a\n\rb" has an empty line in the
  // middle. Other control bytes are kept as text. PrintToString makes the line ends visible in a
  // failure message.
  for (const Case& k : cases) EXPECT_EQ(Lines(k.bytes), k.lines) << testing::PrintToString(k.bytes);
}

TEST_F(DosFileTest, ReadLineKeepsAtMostMaxLenAndSkipsTheRest) {
  std::string longline(300, 'x');
  // Marks the 255th byte, the last one kept under the default limit. The 45 bytes after it must be
  // skipped, not returned as a line of their own.
  longline[254] = 'E';
  std::vector<std::string> lines = Lines(longline + "\r\nnext\r\n");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], longline.substr(0, 255));
  EXPECT_EQ(lines[1], "next");
  EXPECT_EQ(Lines("abcdef\nxy", 3), (std::vector<std::string>{"abc", "xy"}));
}

TEST_F(DosFileTest, ReadLineAcrossTheReadBuffer) {
  // A line longer than one read-ahead (64 KiB), and a CR LF split between two read-aheads.
  std::string big(70000, 'a');
  // The limit is raised above the line length, since the default of 255 would cut the line before
  // the buffer boundary mattered.
  EXPECT_EQ(Lines(big + "\r\nz", 100000), (std::vector<std::string>{big, "z"}));
  std::string edge(65535, 'c');
  // 65535 letters and the CR fill the first 65536 bytes exactly, so the LF is the first byte of
  // the next read-ahead. Taking it for a new line end would add an empty line.
  EXPECT_EQ(Lines(edge + "\r\nd", 100000), (std::vector<std::string>{edge, "d"}));
}

TEST_F(DosFileTest, ReadLineOverManyLinesOfEachEnding) {
  // Lines ended only by CR, then only by LF, then both, over several read-aheads; a Seek
  // back reads the same lines again.
  std::string bytes;
  std::vector<std::string> expected;
  // Each of the three stretches is over 100000 bytes, longer than one read-ahead, so every kind of
  // ending also meets a buffer boundary.
  for (const char* end : {"\r", "\n", "\r\n"}) {
    for (int i = 0; i < 20000; ++i) {
      expected.push_back(std::to_string(i));
      bytes += expected.back() + end;
    }
  }
  EXPECT_EQ(Lines(bytes), expected);
  dir_.Write("mixed.txt", "one\rtwo\nthree\r\n");
  DosFile f;
  ASSERT_EQ(f.Open(fs_, "MIXED.TXT", OpenMode::kRead), 0);
  std::string line;
  // The second pass starts after ReadLine has met the end of the file, so Seek must also undo that
  // state.
  for (int pass = 0; pass < 2; ++pass) {
    f.Seek(0);
    for (const char* want : {"one", "two", "three"}) {
      ASSERT_TRUE(f.ReadLine(&line));
      EXPECT_EQ(line, want);
    }
    EXPECT_FALSE(f.ReadLine(&line));
  }
}

// Reads and writes larger than the buffers go straight to the disk under the same rules: the
// read limit holds, and a failed large write leaves only whole records.
TEST_F(DosFileTest, LargeReadsAndWritesKeepTheRules) {
  std::string data(300000, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 13 % 251);
  dir_.Write("big.bin", data);
  DosFile r;
  ASSERT_EQ(r.Open(fs_, "BIG.BIN", OpenMode::kRead), 0);
  std::string got(200000, '\0');
  EXPECT_EQ(r.ReadBytes(got.data(), 3), 3u);  // the rest of a read-ahead first
  // The first call left most of a read-ahead unread. Those bytes have to be handed out before the
  // rest is read from the disk, or the data would be out of order.
  EXPECT_EQ(r.ReadBytes(got.data() + 3, got.size() - 3), got.size() - 3);
  EXPECT_EQ(got, data.substr(0, got.size()));
  r.LimitReads(250000);
  // The limit is an offset from the start of the file, not a count from here: at position 200000,
  // a limit of 250000 leaves 50000 bytes.
  EXPECT_EQ(r.ReadBytes(got.data(), got.size()), 50000u);
  EXPECT_EQ(got.substr(0, 50000), data.substr(200000, 50000));
  EXPECT_EQ(r.ReadBytes(got.data(), got.size()), 0u);

  DosFile w;
  ASSERT_EQ(w.Create(fs_, "FRAMES.DOC", 10), 0);
  w.WriteRecord(std::string(10, 'a').data());
  const std::string big(100000, 'b');
  w.WriteBytes(big.data(), big.size());
  // 10 bytes and 100000 bytes make 10001 records of 10, so WriteBytes moves the same record
  // position as WriteRecord.
  EXPECT_EQ(w.Position(), 10001);
  fs_.SetFaultHook([](FileOperation op, const std::string&) {
    return op == FileOperation::kWrite ? FileFault{ENOSPC, true} : FileFault{};
  });
  // Half of these 99995 bytes is not a multiple of 10, so the partial record at the end has to be
  // cut off again.
  EXPECT_EQ(ThrownCode([&] { w.WriteBytes(big.data(), big.size() - 5); }), 101);
  fs_.SetFaultHook(nullptr);
  // Must not throw: the failure was already reported, and the hook is gone.
  w.Close();
  const std::string on_disk = dir_.Read("FRAMES.DOC");
  EXPECT_EQ(on_disk.size() % 10, 0u);
  EXPECT_EQ(on_disk.substr(0, 100010), std::string(10, 'a') + big);
  EXPECT_GT(on_disk.size(), 100010u);  // half of the failed write: its whole records stay
}

TEST_F(DosFileTest, WriteLineEndsWithCrLf) {
  DosFile f;
  ASSERT_EQ(f.Create(fs_, "OUT.TXT"), 0);
  f.WriteLine("one");
  f.WriteText("two");
  // WriteText adds no line end, so this empty line only finishes "two".
  f.WriteLine("");
  f.Close();
  EXPECT_EQ(dir_.Read("OUT.TXT"), "one\r\ntwo\r\n");
}

TEST_F(DosFileTest, RenameNeverReplaces) {
  dir_.Write("a.mrg", "new");
  dir_.Write("a.lnk", "old");
  // The target differs from the name given only in case, yet it counts as existing. The rename is
  // refused with both files unchanged.
  EXPECT_EQ(RenameFile(fs_, "A.MRG", "A.LNK"), 5);
  EXPECT_EQ(dir_.Read("a.mrg"), "new");
  EXPECT_EQ(dir_.Read("a.lnk"), "old");
  EXPECT_EQ(RenameFile(fs_, "NONE.MRG", "B.LNK"), 2);
  EXPECT_EQ(RenameFile(fs_, "A.MRG", "NODIR\\B.LNK"), 3);
  EXPECT_EQ(RenameFile(fs_, "a.MRG", "B.LNK"), 0);
  EXPECT_EQ(dir_.List(""), (std::set<std::string>{"B.LNK", "a.lnk"}));
  EXPECT_EQ(dir_.Read("B.LNK"), "new");
}

TEST_F(DosFileTest, ReplaceIsOneStepOntoTheExistingName) {
  dir_.Write("doc.idx", "merged");
  dir_.Write("guide.ndx", "old");
  // The result keeps the target's existing spelling, guide.ndx, and its contents come from the
  // source.
  EXPECT_EQ(ReplaceFile(fs_, "DOC.IDX", "GUIDE.NDX"), 0);
  EXPECT_EQ(dir_.List(""), (std::set<std::string>{"guide.ndx"}));
  EXPECT_EQ(dir_.Read("guide.ndx"), "merged");
  // The source is gone after the first call. The missing source must be noticed without harming
  // the target, as the next check shows.
  EXPECT_EQ(ReplaceFile(fs_, "DOC.IDX", "GUIDE.NDX"), 2);
  EXPECT_EQ(dir_.Read("guide.ndx"), "merged");
  EXPECT_EQ(ReplaceFile(fs_, "GUIDE.NDX", "NEW.NDX"), 0);  // no target yet
  EXPECT_EQ(dir_.List(""), (std::set<std::string>{"NEW.NDX"}));
}

TEST_F(DosFileTest, EraseAndExistence) {
  dir_.MakeDir("docs");
  dir_.Write("docs/oldhdoc", "x");
  EXPECT_TRUE(FileExists(fs_, "DOCS\\OLDHDOC"));
  EXPECT_FALSE(FileExists(fs_, "DOCS"));
  // A trailing backslash is accepted on a directory name, and a bare drive root counts as a
  // directory too.
  EXPECT_TRUE(DirectoryExists(fs_, "docs\\"));
  EXPECT_TRUE(DirectoryExists(fs_, "C:\\"));
  EXPECT_FALSE(DirectoryExists(fs_, "DOCS\\OLDHDOC"));
  EXPECT_EQ(EraseFile(fs_, "DOCS\\OLDHDOC"), 0);
  EXPECT_FALSE(dir_.Exists("docs/oldhdoc"));
  EXPECT_EQ(EraseFile(fs_, "DOCS\\OLDHDOC"), 2);
  EXPECT_EQ(EraseFile(fs_, "NODIR\\X"), 3);
  EXPECT_EQ(EraseFile(fs_, "DOCS"), 5);
  EXPECT_TRUE(dir_.Exists("docs"));
}

TEST_F(DosFileTest, ReadWholeFileGivesEveryByteOrTheOpensCode) {
  // The explicit length keeps the NUL from ending the string early. "end" is a separate literal
  // because its "e" would otherwise be read as another hex digit of \x1a. Neither the NUL nor the
  // 0x1A byte may end the reading.
  const std::string bytes = std::string(70000, 'a') + std::string("\0\r\n\x1a", 4) + "end";
  dir_.Write("whole.bin", bytes);
  // Old contents must be replaced, not appended to.
  std::string got = "stale";
  EXPECT_EQ(ReadWholeFile(fs_, "WHOLE.BIN", &got), 0);
  EXPECT_EQ(got, bytes);
  dir_.Write("empty.bin", "");
  EXPECT_EQ(ReadWholeFile(fs_, "EMPTY.BIN", &got), 0);
  EXPECT_EQ(got, "");
  EXPECT_EQ(ReadWholeFile(fs_, "MISSING.BIN", &got), 2);
  dir_.MakeDir("sub");
  EXPECT_EQ(ReadWholeFile(fs_, "SUB", &got), 5);
}

TEST_F(DosFileTest, CreateReplacesAPlantedLinkAndNeverWritesThroughIt) {
  dir_.MakeDir("shared");
  dir_.Write("victim.txt", "precious");
  std::filesystem::create_symlink(dir_.Path("victim.txt"), dir_.Path("shared/history.1"));
  // A hard link is the same file under another name, so truncating it in place would empty
  // victim.txt just as writing through the symbolic link would.
  std::filesystem::create_hard_link(dir_.Path("victim.txt"), dir_.Path("shared/links.1"));
  for (const char* name : {"SHARED\\HISTORY.1", "SHARED\\LINKS.1"}) {
    SCOPED_TRACE(name);
    DosFile f;
    ASSERT_EQ(f.Create(fs_, name), 0);
    f.WriteLine("parked");
    f.Close();
  }
  EXPECT_EQ(dir_.Read("victim.txt"), "precious");
  // The link itself was replaced by a regular file; its target was not touched.
  EXPECT_FALSE(std::filesystem::is_symlink(dir_.Path("shared/history.1")));
  EXPECT_EQ(dir_.Read("shared/history.1"), "parked\r\n");
  EXPECT_EQ(dir_.Read("shared/links.1"), "parked\r\n");
  // No temporary name is left beside them.
  EXPECT_EQ(dir_.List("shared"), (std::set<std::string>{"history.1", "links.1"}));

  // A reader of the old file keeps reading it whole while it is created anew.
  dir_.Write("guide.doc", "old frames");
  DosFile reader;
  ASSERT_EQ(reader.Open(fs_, "GUIDE.DOC", OpenMode::kRead), 0);
  DosFile writer;
  ASSERT_EQ(writer.Create(fs_, "GUIDE.DOC"), 0);
  writer.WriteText("new");
  writer.Close();
  std::string line;
  // The reader does its first ReadLine only after the new file is complete, and still gets the old
  // text because its open descriptor holds the replaced file.
  ASSERT_TRUE(reader.ReadLine(&line));
  EXPECT_EQ(line, "old frames");
  EXPECT_EQ(dir_.Read("guide.doc"), "new");
}

// A full disk takes part of a write: the file keeps only its whole records, and the failure
// is a run-time error; a failed write inside the file leaves its size alone.
TEST_F(DosFileTest, AFailedOrShortWriteLeavesOnlyWholeRecords) {
  struct Case {
    const char* what;
    FileFault fault;
    int64_t seek;  // where the record is written
    size_t size;   // bytes on the disk afterwards
    int code;
  } cases[] = {
      {"half an appended record", {ENOSPC, true}, 2, 20, 101},
      {"no byte of an appended record", {ENOSPC, false}, 2, 20, 101},
      {"an input/output error", {EIO, true}, 2, 20, 101},
      {"half a record inside the file", {EIO, true}, 0, 20, 101},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    dir_.Write("cat.fv", std::string(20, 'o'));
    DosFile f;
    ASSERT_EQ(f.Open(fs_, "CAT.FV", OpenMode::kReadWrite, 10), 0);
    f.Seek(k.seek);
    // The record waits in the buffer, so the hook set below catches it when Flush writes it out.
    f.WriteRecord(std::string(10, 'n').data());
    // The lambda refers to k of this iteration, so the hook has to be removed before the loop
    // moves on.
    fs_.SetFaultHook([&](FileOperation op, const std::string&) {
      return op == FileOperation::kWrite ? k.fault : FileFault{};
    });
    std::string file;
    EXPECT_EQ(ThrownCode([&] { f.Flush(); }, &file), k.code);
    fs_.SetFaultHook(nullptr);
    EXPECT_EQ(file, "CAT.FV");
    // The failed record must not be tried again here. With the hook gone it would succeed, and the
    // appending cases would end at 30 bytes instead of 20.
    f.Close();
    EXPECT_EQ(dir_.Read("cat.fv").size(), k.size);
  }
  // Whole records that went on before the disk filled up stay.
  DosFile f;
  ASSERT_EQ(f.Create(fs_, "FRAMES.DOC", 10), 0);
  for (int i = 0; i < 5; ++i) f.WriteRecord(std::string(10, static_cast<char>('a' + i)).data());
  fs_.SetFaultHook([](FileOperation op, const std::string&) {
    return op == FileOperation::kWrite ? FileFault{ENOSPC, true} : FileFault{};
  });
  // Close writes out the 50 buffered bytes. The fault lets 25 through, and cutting that to whole
  // records leaves 20: the "a" and "b" records.
  EXPECT_EQ(ThrownCode([&] { f.Close(); }), 101);
  fs_.SetFaultHook(nullptr);
  EXPECT_EQ(dir_.Read("FRAMES.DOC"), std::string(10, 'a') + std::string(10, 'b'));
}

TEST_F(DosFileTest, InjectedFaultsGiveTheirDosCodes) {
  dir_.Write("a.lnk", "x");
  FileOperation failing = FileOperation::kOpen;
  int err = ENOSPC;
  // failing and err are captured by reference, so assigning to them below redirects the same hook
  // to another operation.
  fs_.SetFaultHook([&](FileOperation op, const std::string&) {
    return op == failing ? FileFault{err} : FileFault{};
  });
  DosFile f;
  EXPECT_EQ(f.Open(fs_, "A.LNK", OpenMode::kRead), 101);
  EXPECT_EQ(f.Create(fs_, "B.LNK"), 101);
  failing = FileOperation::kRename;
  err = EIO;  // changing the disk failed: a write error, not a read error
  // Create itself reports the failed rename, so the new file gets its final name before any data
  // is written, not at Close.
  EXPECT_EQ(f.Create(fs_, "B.LNK"), 101);
  EXPECT_EQ(RenameFile(fs_, "A.LNK", "C.LNK"), 101);
  EXPECT_EQ(ReplaceFile(fs_, "A.LNK", "C.LNK"), 101);
  failing = FileOperation::kUnlink;
  EXPECT_EQ(EraseFile(fs_, "A.LNK"), 101);
  failing = FileOperation::kClose;
  ASSERT_EQ(f.Open(fs_, "A.LNK", OpenMode::kRead), 0);
  EXPECT_EQ(ThrownCode([&] { f.Close(); }), 101);
  // The file counts as closed even though closing it failed.
  EXPECT_FALSE(f.is_open());
  fs_.SetFaultHook(nullptr);
  // Neither B.LNK nor a temporary name may remain from the two failed creations, and a.lnk has
  // survived the failed rename, replace and erase.
  EXPECT_EQ(dir_.List(""), (std::set<std::string>{"a.lnk"}));
}

TEST_F(DosFileTest, ReadsStopAtTheLimitWhileTheFileGrows) {
  dir_.Write("log.txt", "one\r\ntwo\r\n");
  DosFile f;
  ASSERT_EQ(f.Open(fs_, "LOG.TXT", OpenMode::kRead), 0);
  EXPECT_TRUE(f.IsRegularFile());
  std::string line;
  ASSERT_TRUE(f.ReadLine(&line));
  // 10 is the size at this moment: two lines of 3 letters and CR LF. The third line, added next,
  // lies wholly past the limit.
  f.LimitReads(10);
  dir_.Write("log.txt", "one\r\ntwo\r\nthree\r\n");
  ASSERT_TRUE(f.ReadLine(&line));
  EXPECT_EQ(line, "two");
  EXPECT_TRUE(f.AtEof());
  EXPECT_FALSE(f.ReadLine(&line));
  char buf[8];
  EXPECT_EQ(f.ReadBytes(buf, sizeof buf), 0u);

  std::filesystem::create_symlink("/dev/null", dir_.Path("null"));
  DosFile device;
  ASSERT_EQ(device.Open(fs_, "NULL", OpenMode::kRead, 1, OpenKind::kDevicesToo), 0);
  // The answer is about the device behind the link, not about the link.
  EXPECT_FALSE(device.IsRegularFile());
}

TEST_F(DosFileTest, AFileLimitedToItsSizeIsReadAsItWasThen) {
  dir_.Write("doc.lnk", "one\r\n");
  DosFile f, other;
  ASSERT_EQ(f.Open(fs_, "DOC.LNK", OpenMode::kRead), 0);
  ASSERT_EQ(other.Open(fs_, "DOC.LNK", OpenMode::kRead), 0);
  f.LimitReadsToSize();
  dir_.Write("doc.lnk", "one\r\ntwo\r\n");  // the same file, made longer
  // The limited file also reports its old size, 5, so sizes and reads agree with each other.
  EXPECT_EQ(f.ByteSize(), 5);
  std::string line;
  ASSERT_TRUE(f.ReadLine(&line));
  EXPECT_FALSE(f.ReadLine(&line));
  EXPECT_TRUE(f.AtEof());
  // Without the limit the file is read as it is.
  EXPECT_EQ(other.ByteSize(), 10);
}

// Only regular files open: a device or a pipe has no end, a socket or directory no bytes.
// A pipe without a writer would block an open for reading, one without a reader fail one for
// writing with another code.
TEST_F(DosFileTest, WhatIsNoRegularFileIsRefusedWithoutBlocking) {
  dir_.Write("text.txt", "text\r\n");
  std::filesystem::create_symlink(dir_.Path("text.txt"), dir_.Path("link"));
  std::filesystem::create_symlink(dir_.Path("gone.txt"), dir_.Path("dangling"));
  std::filesystem::create_symlink("/dev/zero", dir_.Path("zero"));
  ASSERT_EQ(mkfifo(dir_.Path("pipe").c_str(), 0600), 0);
  dir_.MakeDir("dir");
  // Binding the socket is enough to create its name in the directory; nothing needs to listen on
  // it.
  const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string sock_path = dir_.Path("sock");
  // Strictly less, so that a zero byte from the cleared addr remains after the copied path and
  // ends it.
  ASSERT_LT(sock_path.size(), sizeof addr.sun_path);
  std::copy(sock_path.begin(), sock_path.end(), addr.sun_path);
  ASSERT_EQ(bind(sock, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);

  const struct {
    const char* name;
    int regular_only;  // the code in every mode
    int devices_too;   // the code for reading with devices let through
  } cases[] = {
      {"LINK", 0, 0}, {"DANGLING", 2, 2}, {"ZERO", 5, 0},
      {"PIPE", 5, 5}, {"DIR", 5, 5},      {"SOCK", 5, 5},
  };
  alarm(10);  // an open that blocks fails the run instead of hanging it
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const OpenMode mode : {OpenMode::kRead, OpenMode::kWrite, OpenMode::kReadWrite}) {
      DosFile f;
      EXPECT_EQ(f.Open(fs_, c.name, mode), c.regular_only);
      EXPECT_EQ(f.is_open(), c.regular_only == 0);
    }
    DosFile f;
    // Letting devices through changes only the result for ZERO. Pipes, directories and sockets are
    // still refused with 5.
    EXPECT_EQ(f.Open(fs_, c.name, OpenMode::kRead, 1, OpenKind::kDevicesToo), c.devices_too);
  }
  // Cancels the pending signal, which would otherwise kill the process during a later test.
  alarm(0);
  close(sock);
}

TEST_F(DosFileTest, OnlyEmptyCreationsOfGoneProgramsAreRemoved) {
  // The number of a process that has ended.
  const pid_t gone = fork();
  // _exit skips the exit handlers and stream flushing of the test program, which the child
  // inherited and must not run a second time.
  if (gone == 0) _exit(0);
  ASSERT_GT(gone, 0);
  // Until it is waited for, the ended child still exists as a process entry, and its number would
  // look like that of a running program.
  waitpid(gone, nullptr, 0);
  const std::string dead = std::to_string(gone), own = std::to_string(getpid());
  dir_.Write(".fv" + dead + ".3", "");
  dir_.Write(".fv" + dead + ".4", "text");  // not empty: somebody's data
  dir_.Write(".fv" + own + ".5", "");       // this program may still rename it
  dir_.Write(".fv" + dead + ".x", "");      // not a name Create gives
  dir_.Write("GUIDE.DOC", "");
  // The argument names a file, and the directory holding it is what gets cleaned. GUIDE.DOC is
  // empty as well but must stay, as its name is not of the temporary form.
  RemoveAbandonedCreations(fs_, "C:\\GUIDE.DOC");
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(dir_.root())) {
    left.push_back(e.path().filename().string());
  }
  // Directory iteration has no fixed order. The expected list is sorted as well, since the order
  // of its names depends on the two process numbers.
  std::sort(left.begin(), left.end());
  std::vector<std::string> kept = {".fv" + dead + ".4", ".fv" + dead + ".x", ".fv" + own + ".5",
                                   "GUIDE.DOC"};
  std::sort(kept.begin(), kept.end());
  // Only the name ending in .3 may be gone: it alone is empty, well-formed and owned by an ended
  // process.
  EXPECT_EQ(left, kept);
}

}  // namespace
}  // namespace fv::platform
