#pragma once
// What a screenshot test of the main window starts from: the test program's application, a home of its own,
// the units, fake services and the main window, shown over the virtual display's screen as the program shows
// it.

#include "../TestHome.h"
#include "EditorFakes.h"
#include "EditorTestApp.h"
#include "Screenshots.h"
#include "editor/unitMain.h"
#include "engine/Units.h"

class TMainWindowShot {
public:
    // True once the window is up and its start page has run.
    bool Show() { return shots::ShowOverTheScreen(Window, Services.StartPageRuns); }

private:
    // Before the window: the application it needs, then the home it reads its settings from, then the units.
    struct TApplicationFirst {
        TApplicationFirst() { TestApplication(); }
    } FApplication;
    TTestHome FHome;
    struct TUnitsFirst {
        TUnitsFirst() { InitializeUnits(); }
    } FUnits;

public:
    TFakeServices Services;
    TfrmMain Window{Services, {}};
};
