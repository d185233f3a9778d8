// Every screen is reachable by name before the first test, as after the program's start.

#include "client/screens/ChangedElsewhereHandling.h"
#include "client/shell/ScreenRegistry.h"

#include <gtest/gtest.h>

namespace {

class ScreenRegistration : public ::testing::Environment {
public:
    void SetUp() override {
        RegisterScreens();
        InstallChangedElsewhereHandling();
    }
};

const auto* const kRegistration = ::testing::AddGlobalTestEnvironment(new ScreenRegistration);

}  // namespace
