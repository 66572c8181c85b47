#pragma once

// Enter on a focused push button presses it, as Space does, in every window
// of the program. Installed on the application as it starts.
void installButtonEnter();
