/*
 * Pins the byte layout of catalogue entries and frame records, so that a change in the encoders
 * cannot silently make existing files unreadable. Text fields are a length byte followed by a
 * fixed number of characters, and numbers are stored low byte first. The tests encode a value,
 * look at chosen offsets, and in several cases decode the bytes again to compare. The header
 * records that open the files are checked twice, first as values and then as encoded bytes.
 */
#include "docstore/records.h"

#include <gtest/gtest.h>

#include <string>

#include "docstore/catalogue.h"
#include "docstore/frame_file.h"

namespace fv::docstore {
namespace {

// Takes an explicit length, so fields with zero bytes compare in full.
std::string Field(const uint8_t* p, size_t n) {
  return std::string(reinterpret_cast<const char*>(p), n);
}

TEST(Records, CatalogueEntryFieldsStandAtTheirOffsets) {
  CatalogueEntry e{"Guide", "C:\\FV\\", "12.DOC", "12", 0x01020304};
  const auto r = EncodeEntry(e);
  // The sizes add up as (1 + 255) + (1 + 128) + (1 + 12) + (1 + 8) + 4 = 411, which also gives the
  // field offsets 0, 256, 385, 398 and 407.
  ASSERT_EQ(r.size(), 411u);
  EXPECT_EQ(r[0], 5);
  EXPECT_EQ(Field(&r[1], 5), "Guide");
  EXPECT_EQ(r[6], ' ');  // unused bytes are blanks
  EXPECT_EQ(r[256], 6);
  EXPECT_EQ(Field(&r[257], 6), "C:\\FV\\");
  EXPECT_EQ(r[385], 6);
  EXPECT_EQ(Field(&r[386], 6), "12.DOC");
  EXPECT_EQ(r[398], 2);
  EXPECT_EQ(Field(&r[399], 2), "12");
  EXPECT_EQ(Field(&r[407], 4), std::string("\x04\x03\x02\x01", 4));
  EXPECT_EQ(DecodeEntry(r.data()), e);
}

TEST(Records, FieldsLongerThanTheirCapacityAreCut) {
  // Each text is longer than its field, and the cut counts characters without regard to the
  // extension: twelve characters of the file name end at ".D".
  CatalogueEntry e{std::string(300, 'd'), std::string(200, 'p'), "ABCDEFGHIJ.DOCX", "ABCDEFGHIJ",
                   -1};
  const CatalogueEntry back = DecodeEntry(EncodeEntry(e).data());
  EXPECT_EQ(back.description, std::string(255, 'd'));
  EXPECT_EQ(back.directory, std::string(128, 'p'));
  EXPECT_EQ(back.frame_file, "ABCDEFGHIJ.D");
  EXPECT_EQ(back.base_name, "ABCDEFGH");
  EXPECT_EQ(back.start_frame, -1);
}

TEST(Records, DecodingClipsALengthByteAboveTheCapacity) {
  // The array is exactly one length byte and eight characters, so trusting the 200 would read past
  // its end.
  uint8_t field[9] = {200, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'};
  EXPECT_EQ(DecodeStr(field, 8), "ABCDEFGH");
}

TEST(Records, FrameRecordLayout) {
  FrameRecord f;
  f.lines[0] = "first";
  f.lines[19] = std::string(80, 'z');
  f.line_count = 20;
  f.prev_frame = 3;
  f.next_frame = -2;
  const auto r = EncodeFrame(f);
  // Twenty lines of 1 + 80 bytes fill 1620, then come a 2-byte count and two 4-byte frame numbers:
  // 1630. Line k, counted from 0, starts at 81 * k.
  ASSERT_EQ(r.size(), 1630u);
  EXPECT_EQ(r[0], 5);
  EXPECT_EQ(Field(&r[1], 5), "first");
  EXPECT_EQ(r[81], 0);  // line 2 empty
  EXPECT_EQ(r[81 * 19], 80);
  EXPECT_EQ(Field(&r[81 * 19 + 1], 80), std::string(80, 'z'));
  EXPECT_EQ(Field(&r[1620], 2), std::string("\x14\x00", 2));
  EXPECT_EQ(Field(&r[1622], 4), std::string("\x03\x00\x00\x00", 4));
  // -2 is stored in two's complement, so the sign survives the round trip.
  EXPECT_EQ(Field(&r[1626], 4), std::string("\xFE\xFF\xFF\xFF", 4));
  EXPECT_EQ(DecodeFrame(r.data()), f);
}

TEST(Records, HeaderRecords) {
  const CatalogueEntry h = CatalogueHeader();
  EXPECT_EQ(h.description, "Document Files for" + std::string(200, ' '));
  ASSERT_EQ(h.directory.size(), 128u);
  // With position 0, rfind can match just at the start, which makes this a prefix test.
  EXPECT_EQ(h.directory.rfind("Folivane ", 0), 0u);
  EXPECT_EQ(h.directory.back(), ' ');
  EXPECT_EQ(h.frame_file, std::string(12, ' '));
  EXPECT_EQ(h.start_frame, 0);
  // All 218 characters fit the description field.
  EXPECT_EQ(DecodeEntry(EncodeEntry(h).data()).description.size(), 218u);

  const FrameRecord f = HeaderFrame();
  const std::string blank(80, ' ');
  // Blank header lines are 80 spaces, not empty strings, so their length byte is 80 and not 0.
  EXPECT_EQ(f.lines[0], blank);
  EXPECT_EQ(f.lines[1], blank);
  EXPECT_EQ(f.lines[2], "     This document was created with");
  EXPECT_EQ(f.lines[3], blank);
  EXPECT_EQ(f.lines[4], std::string("     Folivane ") + kBanner);
  EXPECT_EQ(f.lines[5], blank);
  EXPECT_EQ(f.line_count, 6);
  EXPECT_EQ(f.prev_frame, 0);
  EXPECT_EQ(f.next_frame, 0);
}

// The header records as they stand in the files, length bytes included.
TEST(Records, HeaderRecordBytes) {
  const auto c = EncodeEntry(CatalogueHeader());
  EXPECT_EQ(c[0], 218);
  EXPECT_EQ(Field(&c[1], 218), "Document Files for" + std::string(200, ' '));
  EXPECT_EQ(c[256], 128);
  EXPECT_EQ(Field(&c[257], 9), "Folivane ");
  EXPECT_EQ(c[385], 12);
  EXPECT_EQ(Field(&c[386], 12), std::string(12, ' '));
  EXPECT_EQ(c[398], 0);
  EXPECT_EQ(Field(&c[407], 4), std::string(4, '\0'));

  const auto f = EncodeFrame(HeaderFrame());
  const std::string line3 = "     This document was created with";
  for (int k : {0, 1, 3, 5}) EXPECT_EQ(f[81 * k], 80) << "line " << k + 1;
  // This line is not padded: its length byte is 35, the length of the text itself.
  EXPECT_EQ(f[81 * 2], line3.size());
  EXPECT_EQ(Field(&f[81 * 2 + 1], line3.size()), line3);
  EXPECT_EQ(Field(&f[81 * 4 + 1], 14), "     Folivane ");
  // The ten bytes are the line count 6 and two zero frame numbers.
  EXPECT_EQ(Field(&f[1620], 10), std::string("\x06\x00", 2) + std::string(8, '\0'));
}

}  // namespace
}  // namespace fv::docstore
