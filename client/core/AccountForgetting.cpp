/*
 * Keeps one process-wide list of callbacks, each tagged with its owner's address, which is only
 * compared and not followed. Registration, removal and the log-off run share that list without a
 * lock.
 */
#include "client/core/AccountForgetting.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

struct Step {
    const void* owner;
    std::function<void()> forget;
};

std::vector<Step>& Steps() {
    static std::vector<Step> steps;
    return steps;
}

}  // namespace

void ForgetAtLogOff(const void* owner, std::function<void()> forget) {
    // Dropping the earlier step first means that an owner registering again moves to the end of
    // the run.
    StopForgettingAtLogOff(owner);
    Steps().push_back({owner, std::move(forget)});
}

void StopForgettingAtLogOff(const void* owner) {
    std::erase_if(Steps(), [owner](const Step& s) { return s.owner == owner; });
}

bool ForgetsAtLogOff(const void* owner) {
    return std::any_of(Steps().begin(), Steps().end(),
                       [owner](const Step& s) { return s.owner == owner; });
}

void ForgetAccountInScreens() {
    // A copy: a step may register or remove steps.
    const std::vector<Step> steps = Steps();
    for (const Step& s : steps) s.forget();
}
