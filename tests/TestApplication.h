#pragma once
// The one QApplication of a test program that shows widgets.

class QApplication;

// Made before the first test and gone after the last, as a program has one application for its whole run.
// It must go before main returns: Qt's thread storage, and with it what Qt holds of the system's fonts, is
// gone after that.
QApplication& TestApplication();
