#pragma once

class Spread;

// Enter ends cell editing and moves on, Shift+Enter moves back.
enum class EnterWalk { Rows };
void installEnterWalk(Spread *s, EnterWalk walk);
