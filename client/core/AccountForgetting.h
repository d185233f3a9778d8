#pragma once
// What screens keep of the signed-in account beyond the context object (choices in drop-downs,
// ticks, typed text) is forgotten at log-off: each such screen registers how, and the log-off
// runs every registered step, so the next account starts from its own data.

#include <functional>

// Registers `forget` for `owner` (one step per owner; a second registration replaces the first).
void ForgetAtLogOff(const void* owner, std::function<void()> forget);
// Removes the owner's step (its screen is going away).
void StopForgettingAtLogOff(const void* owner);
// Whether the owner has a step registered.
bool ForgetsAtLogOff(const void* owner);
// Runs every registered step.
void ForgetAccountInScreens();
