// Every screen is reachable by name before the first test, as after the program's start.

#include "client/shell/ScreenRegistry.h"

#include <gtest/gtest.h>

namespace {

class ScreenRegistration : public ::testing::Environment {
public:
    void SetUp() override { RegisterScreens(); }
};

const auto* const kRegistration = ::testing::AddGlobalTestEnvironment(new ScreenRegistration);

}  // namespace
