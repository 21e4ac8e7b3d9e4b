#pragma once

// Lets the window handle its pending events (repaint, input, timers), then returns.
void DoEvents();
