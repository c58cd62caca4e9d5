#pragma once
// The program's own start page for window tests: over the test's folders, off line, telling nothing in
// boxes, opening no browser, listing no recent projects and closing without waiting on its last message.

#include <QApplication>
#include <string>
#include <vector>

#include "content/ui/UnitHomepage.h"

inline THomePageEnvironment OfflineStartPage(const std::string& contentFolder,
                                             const std::string& programFolder,
                                             const std::string& projectsFolder)
{
    THomePageEnvironment environment;
    environment.ContentFolder = contentFolder;
    environment.ProgramFolder = programFolder;
    environment.ProjectsFolder = projectsFolder;
    environment.IsInternetConnected = [] { return false; };
    environment.ShowInformation = [](const std::string&) {};
    environment.OpenUrl = [](const std::string&) { return true; };
    environment.RecentProjects = [] { return std::vector<THomePageRecent>{}; };
    environment.FinalMessageMs = 0;
    return environment;
}

// Shows the start page over host as the program does, on the view the host asks for, until it closes.
inline void RunStartPageOver(THomePageHost& host, const THomePageEnvironment& environment)
{
    TfrmHomePage page(host, environment, QApplication::activeWindow());
    page.OpenOn(host.StartView());
    page.exec();
}
