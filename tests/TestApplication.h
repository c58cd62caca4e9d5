#pragma once
// The one QApplication of a test program that shows widgets: with the program's look in Sigilcraft's tests,
// with Qt's in Kestrel's, as each program runs.

class QApplication;

// Made before the first test and gone after the last, as a program has one application for its whole run.
// It must go before main returns: Qt's thread storage, and with it what Qt holds of the system's fonts, is
// gone after that.
QApplication& TestApplication();
