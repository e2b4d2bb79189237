/*
 * Checks how a program decides whether to take the mouse, and how that decision reaches its
 * arguments, its children and its help text. MouseWanted reads the flag and FV_MOUSE and strips
 * the flag from the arguments. TakeMouse acts on the answer: it switches the mouse on, or leaves
 * it off and makes sure that FV_MOUSE tells children the same.
 */
#include "platform/mouse_option.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/program.h"
#include "support/test_platform.h"

namespace fv::platform {
namespace {

TEST(MouseOption, NoMouseFlagAndEnvironmentLeaveTheMouseToTheTerminal) {
  struct Case {
    Args args;
    std::vector<std::string> env;
    bool wanted;
    Args rest;
  } cases[] = {
      {{}, {}, true, {}},
      {{"DOC", "3"}, {}, true, {"DOC", "3"}},
      {{"--no-mouse"}, {}, false, {}},
      {{"DOC", "--no-mouse", "3"}, {}, false, {"DOC", "3"}},
      {{"--no-mouse", "DOC", "--no-mouse"}, {}, false, {"DOC"}},
      {{"--no-mice", "DOC"}, {}, true, {"--no-mice", "DOC"}},
      {{"DOC"}, {"FV_MOUSE=0"}, false, {"DOC"}},
      {{"DOC"}, {"FV_MOUSE=Off"}, false, {"DOC"}},
      {{"DOC"}, {"FV_MOUSE=no"}, false, {"DOC"}},
      {{"DOC"}, {"FV_MOUSE=1"}, true, {"DOC"}},
      {{"DOC"}, {"FV_MOUSE="}, true, {"DOC"}},
      {{"--no-mouse"}, {"FV_MOUSE=1"}, false, {}},
  };
  for (const Case& c : cases) {
    // A copy, because MouseWanted removes every --no-mouse from the list it is given; what is left
    // must keep its order.
    Args args = c.args;
    const Environment env(c.env);
    // The flag wins over FV_MOUSE=1, and the values 0, Off and no refuse whatever their case here.
    // The message tests for an empty list first, since args[0] would not exist.
    EXPECT_EQ(MouseWanted(args, env), c.wanted) << (c.args.empty() ? "" : c.args[0]);
    EXPECT_EQ(args, c.rest);
  }
}

TEST(MouseOption, TakeMouseTurnsTheMouseOnUnlessRefused) {
  {
    testing::TestPlatform t;
    EXPECT_FALSE(t.mouse_enabled());  // off until a program asks
    EXPECT_EQ(TakeMouse(t.platform(), {"A", "B"}), (Args{"A", "B"}));
    EXPECT_TRUE(t.mouse_enabled());
    // Taking the mouse leaves the variable unset; only a refusal is passed on.
    EXPECT_EQ(t.env().Get("FV_MOUSE"), std::nullopt);
  }
  {
    testing::TestPlatform t;
    EXPECT_EQ(TakeMouse(t.platform(), {"--no-mouse", "B"}), (Args{"B"}));
    EXPECT_FALSE(t.mouse_enabled());
    // A child (the help's reader) inherits the refusal.
    EXPECT_EQ(t.env().Get("FV_MOUSE"), std::optional<std::string>("0"));
  }
  {
    testing::TestPlatform t;
    // A refusal already in the environment, as a child would find it, is enough without the flag.
    t.env().Set("FV_MOUSE", "0");
    EXPECT_EQ(TakeMouse(t.platform(), {}), Args{});
    EXPECT_FALSE(t.mouse_enabled());
  }
}

TEST(MouseOption, HelpTellsOfTheFlagOnlyForProgramsThatTakeTheMouse) {
  for (const bool mouse : {false, true}) {
    const ProgramInfo info{.name = "fvtest", .summary = "S.", .usage = "fvtest", .mouse = mouse};
    // argv must be an array of char*, hence the casts on the literals.
    std::vector<char*> argv{const_cast<char*>("fvtest"), const_cast<char*>("--help")};
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(RunProgram(2, argv.data(), info, [](Platform&, const Args&) { return 0; }), 0);
    const std::string help = ::testing::internal::GetCapturedStdout();
    // Comparing with mouse checks both ways: the line must be there when it is true and absent
    // when it is false.
    EXPECT_EQ(help.find("  --no-mouse leave the mouse to the terminal") != std::string::npos, mouse)
        << help;
  }
}

}  // namespace
}  // namespace fv::platform
