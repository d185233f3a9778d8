#pragma once
// A write that ran into another computer's change (the same account signed in elsewhere): the
// user reads what happened in plain words, then every screen that is shown reloads, so that it
// shows what is stored now.

void InstallChangedElsewhereHandling();
