#pragma once

#include "app/WindowSettings.h"

class TmainForm;

// Puts stored settings into the window's controls, in an order that matters: setting a control
// runs its handler, so the "Animated Gif" box (which resets the frame text) comes before the
// frame text, and "Original Size" (which enables the size boxes) after the sizes. A value out of
// its list's range leaves the control as it is.
void ApplyWindowSettings(TmainForm &window, const WindowSettings &settings);
// The settings as the window's controls and state show them now.
WindowSettings CollectWindowSettings(const TmainForm &window);
