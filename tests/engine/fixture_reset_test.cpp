// The engine fixtures leave every global as the program starts, whatever a test changed.
#include "engine/radio_fixture.h"
#include "support/start_state.h"

#include <gtest/gtest.h>

namespace {

class ChangingEverything : public testsupport::RadioFixture {
  public:
    void TestBody() override { testsupport::change_every_global(); }
    void run() {
        SetUp();
        TestBody();
        TearDown();
    }
};

TEST(FixtureReset, RadioFixtureLeavesEveryGlobalAtItsStart) {
    ChangingEverything().run();
    testsupport::expect_globals_at_start();
}

} // namespace
