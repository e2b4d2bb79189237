/*
 * Checks how Environment finds, replaces and adds its "NAME=value" strings and takes them from the
 * process, and that SystemClock's delay lasts in real time.
 */
#include "platform/environment.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/system_clock.h"

namespace fv::platform {
namespace {

// An entry with an empty value or no '=' gives an empty string, while an absent name gives
// nullopt. "PAT" must not match PATH.
TEST(EnvironmentTest, LooksUpByNameKeepingOrder) {
  Environment env({"PATH=C:\\DOS;C:\\FOLV", "ComSpec=C:\\COMMAND.COM", "EMPTY=", "NOVALUE", "X=a=b",
                   "X=second"});
  EXPECT_EQ(env.Strings().front(), "PATH=C:\\DOS;C:\\FOLV");
  EXPECT_EQ(env.Get("X"), "a=b");  // the first of two, split at the first '='
  EXPECT_EQ(env.Get("EMPTY"), "");
  EXPECT_EQ(env.Get("NOVALUE"), "");
  EXPECT_EQ(env.Get("COMSPEC"), std::nullopt);
  EXPECT_EQ(env.Get("PAT"), std::nullopt);
  EXPECT_EQ(env.GetIgnoreCase("COMSPEC"), "C:\\COMMAND.COM");
  EXPECT_EQ(env.GetIgnoreCase("comspec"), "C:\\COMMAND.COM");

  // Set replaces the first X in place and leaves the second; a new name goes to the end.
  env.Set("X", "new");
  env.Set("FOLV", "C:\\DOCSYS");
  EXPECT_EQ(env.Strings(), (std::vector<std::string>{"PATH=C:\\DOS;C:\\FOLV",
                                                     "ComSpec=C:\\COMMAND.COM", "EMPTY=", "NOVALUE",
                                                     "X=new", "X=second", "FOLV=C:\\DOCSYS"}));
  EXPECT_EQ(env.ToVector(), env.Strings());
}

TEST(EnvironmentTest, FromProcessSeesTheProcessEnvironment) {
  setenv("FV_ENV_TEST", "value 1", 1);
  Environment env = Environment::FromProcess();
  EXPECT_EQ(env.Get("FV_ENV_TEST"), "value 1");
  unsetenv("FV_ENV_TEST");
}

TEST(SystemClockTest, DelayReallyWaits) {
  SystemClock clock;
  int64_t start = clock.NowMs();
  clock.Delay(30);
  int64_t waited = clock.NowMs() - start;
  EXPECT_GE(waited, 30);
  // The upper bound is loose so that a busy machine still passes.
  EXPECT_LT(waited, 2000);
  clock.Delay(0);
  // Zero and negative delays only have to return.
  clock.Delay(-5);
}

}  // namespace
}  // namespace fv::platform
