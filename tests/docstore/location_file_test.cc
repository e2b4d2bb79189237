// The location file's record count, which a writing handle keeps in memory.
#include <gtest/gtest.h>

#include <string>

#include "docstore/links.h"
#include "support/file_faults.h"
#include "support/test_platform.h"

namespace fv::docstore {
namespace {

using testing::TestPlatform;

TEST(LocationFileCount, AppendsWritesBeyondTheEndAndAFailedWrite) {
  TestPlatform tp;
  auto& fs = tp.platform().fs;
  LocationFile loc;
  ASSERT_EQ(loc.Create(fs, "1.LOC"), 0);
  loc.Write(0, 0);
  for (int32_t k = 1; k <= 3; ++k) loc.Append(10 * k);
  EXPECT_EQ(loc.RecordCount(), 4);
  loc.Write(6, 60);  // past the end: records 4 and 5 come as a gap
  loc.Append(70);
  EXPECT_EQ(loc.RecordCount(), 8);
  EXPECT_EQ(loc.Read(3), 30);
  EXPECT_EQ(loc.Read(7), 70);
  EXPECT_EQ(loc.Read(8), 0);
  loc.Close();
  EXPECT_EQ(tp.ReadFile("1.LOC").size(), 32u);

  // Opened again for writing, the count starts from the file; a reader of the same file sees
  // what the writer appends.
  LocationFile reader;
  ASSERT_EQ(reader.Open(fs, "1.LOC", false), 0);
  ASSERT_EQ(loc.Open(fs, "1.LOC", true), 0);
  loc.Append(80);
  EXPECT_EQ(loc.RecordCount(), 9);
  EXPECT_EQ(loc.Read(8), 80);
  loc.Close();
  EXPECT_EQ(reader.RecordCount(), 9);
  EXPECT_EQ(reader.Read(8), 80);

  // A write the disk takes only half of leaves whole records, and the count follows the file.
  ASSERT_EQ(loc.Open(fs, "1.LOC", true), 0);
  {
    testing::FileFaults faults{fs};
    faults.FailNth(platform::FileOperation::kWrite, 1, 28, /*half=*/true);
    loc.Append(90);
    loc.Append(100);
    EXPECT_THROW(loc.Read(0), platform::IoError);  // the read puts the appends on the disk
  }
  EXPECT_EQ(loc.RecordCount(), 10);
  loc.Close();
  EXPECT_EQ(tp.ReadFile("1.LOC").size(), 40u);
}

}  // namespace
}  // namespace fv::docstore
