// The end of a run, however it comes: the Exit command, a close from outside (the task
// manager, the shell when memory runs low), or the message loop's end.
#pragma once

// From then on nothing silences the click, flips the switch or puts the hook in again.
void BeginRunEnd();
bool RunIsEnding();
// Gives back what Enable took and is still taken: the user's click sound while the program
// holds it silenced, and the hook. Safe to call again.
void GiveBackWhatEnableTook();
