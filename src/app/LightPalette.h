#pragma once

class QPalette;
class QWidget;

// The window's own colours: white surfaces with black text, light grey buttons, and a grey
// for disabled text that stays readable on both. The window is designed white, so its text
// must not take the desktop's colours: a dark theme's light text would vanish on it.
QPalette LightPalette();

// Gives the window and every control in it the light palette, whatever the desktop's.
void ApplyLightPalette(QWidget& window);
