#pragma once
// The house look of every scroll bar of the program: a dark handle on a light track, so the
// handle is what moves with the list. (The platform's own look draws the handle lighter than its
// track, and the track's dark part seems to move against the list.)

// Gives every scroll bar the house look from its first showing on; once per program, any call
// after the first does nothing. Every full-window screen calls it when it is made.
void UseHouseScrollBars();

// The style sheet of the house look.
const char* HouseScrollBarSheet();
