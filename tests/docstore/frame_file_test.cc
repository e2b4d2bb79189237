/*
 * Checks FrameFile on files made by its own Create and Write, by the WriteDocument fixture and
 * from raw bytes. Records are 1630 bytes with the header as record 0, so LastFrame is the number
 * of whole records less one. Create and Open return a DOS code, while Read reports trouble by
 * throwing an IoError.
 */
#include "docstore/frame_file.h"

#include <gtest/gtest.h>

#include "docstore/catalogue.h"
#include "support/docstore_fixtures.h"
#include "support/test_platform.h"

namespace fv::docstore {
namespace {

using testing::TestPlatform;

FrameRecord Frame(std::string line1, int32_t prev, int32_t next) {
  FrameRecord f;
  f.lines[0] = std::move(line1);
  f.line_count = 1;
  f.prev_frame = prev;
  f.next_frame = next;
  return f;
}

TEST(FrameFile, AOneFrameDocumentIs3260Bytes) {
  TestPlatform tp;
  FrameFile ff;
  ASSERT_EQ(ff.Create(tp.platform().fs, "1.DOC"), 0);
  EXPECT_EQ(ff.LastFrame(), 0);
  ff.Write(1, Frame("", 1, 1));  // record L + 1 appends
  EXPECT_EQ(ff.LastFrame(), 1);
  ff.Close();

  const std::string bytes = tp.ReadFile("1.DOC");
  ASSERT_EQ(bytes.size(), 3260u);
  const auto header = EncodeFrame(HeaderFrame());
  EXPECT_EQ(bytes.substr(0, 1630), std::string(header.begin(), header.end()));

  // Created as "1.DOC" and opened as "1.doc": the case of a name does not matter, as on DOS.
  ASSERT_EQ(ff.Open(tp.platform().fs, "1.doc", false), 0);
  const FrameRecord f = ff.Read(1);
  EXPECT_EQ(f.line_count, 1);
  EXPECT_EQ(f.lines[0], "");
  EXPECT_EQ(f.prev_frame, 1);
  EXPECT_EQ(f.next_frame, 1);
}

TEST(FrameFile, ThreeFramesFormARing) {
  TestPlatform tp;
  const CatalogueEntry e = testing::WriteDocument(
      tp, {.directory = "DOCS\\", .base_name = "RING", .frames = {{{"one"}}, {{"two"}}, {{"3"}}}});
  FrameFile ff;
  ASSERT_EQ(ff.Open(tp.platform().fs, FrameFilePath(e), true), 0);
  ASSERT_EQ(ff.LastFrame(), 3);
  // Previous and next frame of frames 1 to 3. The ends are joined: 1 goes back to 3, and 3 goes on
  // to 1.
  const int32_t ring[][2] = {{3, 2}, {1, 3}, {2, 1}};
  for (int32_t n = 1; n <= 3; ++n) {
    const FrameRecord f = ff.Read(n);
    EXPECT_EQ(f.prev_frame, ring[n - 1][0]) << n;
    EXPECT_EQ(f.next_frame, ring[n - 1][1]) << n;
  }
  EXPECT_EQ(ff.Read(2).lines[0], "two");
}

TEST(FrameFile, ReadingBeyondTheEndOrATruncatedRecordIsAnIoError) {
  TestPlatform tp;
  const auto header = EncodeFrame(HeaderFrame());
  tp.WriteFile("CUT.DOC", std::string(header.begin(), header.end()) + std::string(900, 'x'));
  FrameFile ff;
  ASSERT_EQ(ff.Open(tp.platform().fs, "CUT.DOC", false), 0);
  EXPECT_EQ(ff.LastFrame(), 0);
  // Frame 1 is cut short, 2 lies past the end and -1 before the start. For 1 << 30 the byte offset
  // is about 1.75 * 10^12, which does not fit in 32 bits.
  for (int32_t n : {1, 2, -1, 1 << 30}) {
    try {
      ff.Read(n);
      ADD_FAILURE() << n;
    } catch (const platform::IoError& err) {
      EXPECT_EQ(err.code(), 100) << n;
    }
  }
}

TEST(FrameFile, APartialRecordAfterTheFirstFrameIsADamagedTailNotAnotherFile) {
  TestPlatform tp;
  const auto header = EncodeFrame(HeaderFrame());
  const auto frame = EncodeFrame(Frame("one", 1, 1));
  const std::string head(header.begin(), header.end()), one(frame.begin(), frame.end());
  const struct {
    std::string bytes;
    bool document;
  } cases[] = {
      {head + one, true},
      {head + one + std::string(900, 'x'), true},
      {head + std::string(900, '\0'), false},
      {std::string(3 * 1630 + 7, 'x'), false},
  };
  for (const auto& c : cases) {
    tp.WriteFile("T.DOC", c.bytes);
    FrameFile ff;
    ASSERT_EQ(ff.Open(tp.platform().fs, "T.DOC", false), 0);
    // A partial tail is accepted once the header and one whole frame are there. A good header with
    // no whole frame fails, and so do three whole records of other data.
    EXPECT_EQ(LooksLikeFrameFile(ff), c.document) << c.bytes.size();
    if (c.document) {
      EXPECT_EQ(ff.LastFrame(), 1);
      EXPECT_EQ(ff.Read(1).lines[0], "one");
    }
  }
}

TEST(FrameFile, OpenReportsTheDosCode) {
  TestPlatform tp;
  FrameFile ff;
  // Code 2 is a missing file, 3 a missing folder. A failed Open leaves ff ready for another try.
  EXPECT_EQ(ff.Open(tp.platform().fs, "NONE.DOC", false), 2);
  EXPECT_EQ(ff.Open(tp.platform().fs, "NODIR\\NONE.DOC", true), 3);
}

}  // namespace
}  // namespace fv::docstore
