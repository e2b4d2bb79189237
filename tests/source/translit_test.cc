// fvdoc compile --translit: typographic characters of a source take their near code page
// form; without it they stay an error at their exact place.
#include <gtest/gtest.h>

#include <sstream>

#include "docstore/frame_file.h"
#include "docstore/links.h"
#include "fvdoc_run.h"
#include "source/source.h"
#include "support/test_platform.h"

namespace fv::source {
namespace {

using testing::TestPlatform;

constexpr char kSource[] =
    "@frame 1 top\n"
    "\u201CQuoted\u201D \u2014 and \u2026\n"
    "\u2022 a bullet, {Next \u2013|next}\n"
    "@frame 2 next\n"
    "plain \u00E9\n";

TEST(TranslitTest, NearFormsOnlyWhenAskedAndInsideLinksToo) {
  TestPlatform tp;
  tp.WriteFile("guide.fvs", kSource);
  std::string out, err;
  // The default refuses, with the line and column of each character.
  EXPECT_EQ(Fvdoc(tp, {"compile", "guide.fvs", "-o", "OUT"}, &out, &err), 1);
  EXPECT_NE(err.find("guide.fvs:2:1: character U+201C has no code page 437 form"),
            std::string::npos)
      << err;
  EXPECT_NE(err.find("guide.fvs:3:19: character U+2013"), std::string::npos) << err;
  EXPECT_FALSE(tp.Exists("OUT/guide.doc"));

  ASSERT_EQ(Fvdoc(tp, {"compile", "guide.fvs", "-o", "OUT", "--translit"}, &out, &err), 0) << err;
  EXPECT_EQ(err, "fvdoc: guide.fvs: 5 characters written in a near form, at lines 2, 3\n");
  docstore::FrameFile frames;
  ASSERT_EQ(frames.Open(tp.platform().fs, "OUT\\guide.doc", false), 0);
  const docstore::FrameRecord one = frames.Read(1), two = frames.Read(2);
  EXPECT_EQ(one.lines[0], "\"Quoted\" -- and ...");
  // The bullet has its byte 7 already; the dash's "-" inside a link is its text, not markup.
  EXPECT_EQ(one.lines[1], "\x07 a bullet, \x11Next -\x10");
  EXPECT_EQ(two.lines[0], "plain \x82");
  frames.Close();
  EXPECT_NE(tp.ReadFile("OUT/guide.lnk").find("1@\x11Next -|2\r\n"), std::string::npos);
}

}  // namespace
}  // namespace fv::source
