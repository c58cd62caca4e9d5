/*
 * The fixture's SetUp gives each test an empty export page titled "Logo" inside a throw-away home,
 * and Open or AtDestination drive a TExportModel through the calls the dialog makes.
 * TFakeExportServices records each progress position, browse title, opened file and help context,
 * and answers with the Browse, background and PDF settings a test chooses. Context refers to the
 * document, state, services and frames declared above it, so those members must be constructed
 * before it.
 */
#pragma once
// A recording stand-in for the export's window services, and the fixture of the export tests: a document
// with the test page, fresh editor state, scripted editor services and a throw-away home.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "../TestHome.h"
#include "EditorFakes.h"
#include "editor/frame/EditorState.h"
#include "editor/models/ExportModel.h"
#include "imaging/PictureBands.h"
#include "editor/frame/unitLib.h"
#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/dtpPage.h"
#include "engine/shapes/dtpPolygonShape.h"
#include "tests/ShapeGridScene.h"

class TFakeExportServices : public TExportServices {
public:
    void SetProgress(int position) override
    {
        Own.push_back(position);
        // Runs after the position is recorded, so a test can look at Own or change the model in
        // the middle of an export.
        if (OnProgress) OnProgress();
    }
    void SetWaitProgress(int position) override { Wait.push_back(position); }
    std::optional<std::string> BrowseForFolder(const std::string& title, const std::string& initial) override
    {
        BrowseTitles.push_back(title);
        return BrowseAnswer;
    }
    void SavePDF(const std::string& fileName, TPictureBands& picture, double widthInches,
                 double heightInches) override
    {
        PdfInches = {widthInches, heightInches};
        if (WritePdf) WritePdf(fileName, picture, widthInches, heightInches);
    }
    bool OpenWithShell(const std::string& fileName) override
    {
        Opened.push_back(fileName);
        return true;
    }
    void ShowHelp(int context) override { HelpContexts.push_back(context); }
    bool PageHasBackgroundPicture() override { return BackgroundPicture; }
    void ClearPageBackgroundPicture() override { BackgroundPicture = false; }
    void PlaceInWordDocument(const std::string& fileName, int, int, int, int) override
    {
        WordDocuments.push_back(fileName);
    }

    std::vector<int> Own;
    std::vector<int> Wait;
    std::function<void()> OnProgress;
    std::optional<std::string> BrowseAnswer;
    std::vector<std::string> BrowseTitles;
    std::pair<double, double> PdfInches{0, 0};
    std::function<void(const std::string&, TPictureBands&, double, double)> WritePdf;
    std::vector<std::string> Opened;
    std::vector<int> HelpContexts;
    bool BackgroundPicture = false;
    std::vector<std::string> WordDocuments;
};

class ExportFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitializeUnits();
        ProjectsFolder = (Home.Root() / "Projects").string();
        Out = Home.Root() / "out";
        std::filesystem::create_directories(Out);
        // A shape count of 0 gives only the page's size, dpi and white colour, with no shapes.
        BuildExportScene(Document, 0);
        State.DocumentTitle = "Logo";
    }
    // ProjectsFolder points into Home, so it is cleared rather than left naming a folder that
    // outlives the test.
    void TearDown() override { ProjectsFolder.clear(); }

    // A model of the mode, created and shown as the dialog does.
    std::unique_ptr<TExportModel> Open(int mode)
    {
        auto model = std::make_unique<TExportModel>(Context, Export, mode);
        model->FormCreate();
        model->FormShow();
        return model;
    }
    // A mode 0 model brought to the destination stage with a group and type, writing Out/Logo.<type>.
    std::unique_ptr<TExportModel> AtDestination(int group, const std::string& type)
    {
        auto model = Open(kExportModeQuick);
        model->SelectGroup(group);
        model->Next();
        // Each type whose Type matches is selected; if none matches, the model keeps its own
        // selection.
        for (size_t i = 0; i < model->FileTypes.size(); ++i)
            if (model->FileTypes[i].Type == type) model->SelectFileType(static_cast<int>(i));
        while (model->ExportStage < 5) model->Next();
        // With the title "Logo" and type "png", the export writes Out/Logo.png.
        model->EditFileLocation(Out.string());
        return model;
    }
    std::string Read(const std::filesystem::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        // Binary mode and istreambuf_iterator keep every byte, including NUL and carriage returns.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The first line a command prints.
    static std::string Run(const std::string& command)
    {
        std::string out;
        if (FILE* pipe = popen((command + " 2>&1").c_str(), "r")) {
            char buffer[512];
            while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
            pclose(pipe);
        }
        // Only one trailing newline is trimmed.
        if (!out.empty() && out.back() == '\n') out.pop_back();
        return out;
    }
    static std::string Peer(const std::string& arguments)
    {
        return Run(std::string("/usr/bin/python3 ") + SC_PEERS + "/export_checks.py " + arguments);
    }

    TTestHome Home;
    std::filesystem::path Out;
    TdtpDocument Document;
    TEditorState State;
    TFakeServices Services;
    TFakeFrames Frames;
    TFakeExportServices Export;
    TEditorContext Context{Document, State, Services, Frames};
};
