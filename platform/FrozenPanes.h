#pragma once

class QWidget;
class Spread;

// Rows 1..rows and columns 1..cols of a sheet stay in view while the rest
// scrolls. The sheet hides them and plain views of the same cells (the
// corner, the top rows, the left columns) stand beside it, scrolled with
// it; they take no focus and no clicks. Call it once the sheet's sizes and
// hidden rows and columns are set. Returns the frame holding the sheet and
// its panes, to be put where the sheet was; the panes are named after the
// sheet: "<name>_Top", "<name>_Left", "<name>_Corner".
QWidget *freezePanes(Spread *sheet, int rows, int cols);
