#pragma once
// How the program's windows look and show the keys' focus, set up once for the application object, by the
// program and by the tests alike, so that a test sees what a person sees.

// The application's style (the desktop's, Fusion where it names none, with a frame inside a push button that
// has the keys' focus, since Fusion draws a dialog's default button the same with and without it) and the
// rule that a window shows the focus once it moved there after a key, not only after Tab; and the rule that
// the wheel changes a combo box, slider or spin box only while it has the focus, and otherwise scrolls the
// dock or panel around it; a list, table or canvas with the keys' focus frames itself in the selection's
// colour, and a control the keys reach in a scrolled column is scrolled into sight; a drop-down button opens
// its menu on Enter and Down as on Space. Call it once, right after the QApplication is made.
void SetUpApplicationLook();
