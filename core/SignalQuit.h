#pragma once

// A logout or a shutdown (SIGTERM, SIGHUP) ends the program as 終了 does:
// the main window closes, releasing the user's locks, every other window
// goes with it and the program quits. Installed once by the program.
void quitOnTerminationSignals();
