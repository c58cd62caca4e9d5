/*
 * Drives Kestrel's main window through real widget events: drops sent to the file list, mouse
 * double-clicks, key presses and option clicks. Each test gets a fresh shown window and its own
 * temporary folder, and SetUp points KESTREL_SERVER_LOG at a file in that folder. The tests expect
 * that file to record each load, entry-point call and unload of the server modules built beside
 * them, and Calls reads it back. Results are checked through the list lines, the status box, the
 * override cursor and whether a module is still in the process.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <chrono>
#include <memory>
#include <thread>

#include "KestrelTestSupport.h"
#include "kestrel/unitKestrel.h"

namespace {

using namespace std::chrono_literals;

// RTLD_NOLOAD makes dlopen return a handle only when the library is already in the process, and
// never loads it. The dlclose gives back the reference that this successful call added, so the
// check leaves the module's load count as it found it.
bool IsLoaded(const QString& path)
{
    void* handle = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle) return false;
    ::dlclose(handle);
    return true;
}

class KestrelWindow : public ::testing::Test {
protected:
    // The log variable is set before the window exists, so every module loaded during the test
    // runs with it set. TearDown only unsets it; the folder goes away with FTemp when the fixture
    // is destroyed.
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running without a folder to log into.
        ASSERT_TRUE(FTemp.isValid());
        FLog = FTemp.filePath(QStringLiteral("calls.log"));
        ::setenv("KESTREL_SERVER_LOG", QFile::encodeName(FLog).constData(), 1);
        Form = std::make_unique<TForm1>();
        Form->show();
    }
    void TearDown() override { ::unsetenv("KESTREL_SERVER_LOG"); }

    // An empty list means nothing was logged, including when no module was loaded and the file was
    // never made. SkipEmptyParts drops the empty piece after the final newline.
    QStringList Calls() const
    {
        QFile file(FLog);
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // A failed open is only a non-fatal failure, and the path is still returned, so the test goes
    // on and fails later where the file is used.
    QString TempFile(const QString& name, const QByteArray& content) const
    {
        const QString path = FTemp.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    QString TempPath(const QString& name) const { return FTemp.filePath(name); }

    QStringList Lines() const
    {
        QStringList lines;
        for (int i = 0; i < Form->FileList->count(); ++i) lines << Form->FileList->item(i)->text();
        return lines;
    }

    QString StatusText() const { return Form->Status->toPlainText(); }

    // An empty path becomes an empty QUrl, which is how a test drops a blank entry. The drag-enter
    // goes in before the drop, both at the same point near the viewport's top-left corner, as in a
    // real drag.
    void Drop(const QStringList& paths)
    {
        QList<QUrl> urls;
        for (const QString& path : paths) urls << (path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path));
        QMimeData data;
        data.setUrls(urls);
        QWidget* viewport = Form->FileList->viewport();
        const QPointF at(10, 10);
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &drop);
    }

    // The box is ticked for this one drop and unticked after it, so later double-clicks and option
    // clicks in the same test run with it off.
    void DropProcessed(const QStringList& paths)
    {
        Form->chkProcess->setChecked(true);
        Drop(paths);
        Form->chkProcess->setChecked(false);
    }

    // Puts path at the end of the list and double-clicks it with the mouse.
    void DoubleClick(const QString& path)
    {
        Form->FileList->addItem(path);
        QListWidgetItem* item = Form->FileList->item(Form->FileList->count() - 1);
        QWidget* viewport = Form->FileList->viewport();
        const QPointF at = Form->FileList->visualItemRect(item).center();
        const QPointF global = viewport->mapToGlobal(at);
        // Press, release, double-click, release is the order in which a real double click arrives.
        // The held buttons are none on each release because the left button has just been let go.
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                        QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
            const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
            QMouseEvent event(type, at, global, Qt::LeftButton, held, Qt::NoModifier);
            QApplication::sendEvent(viewport, &event);
        }
    }

    // click() rather than setChecked(), so the option's click handling runs as it would for a
    // user; the tests that expect the list to be emptied on an option click depend on this.
    void Select(QRadioButton* option) { option->click(); }

    std::unique_ptr<TForm1> Form;

private:
    QTemporaryDir FTemp;
    QString FLog;
};

TEST_F(KestrelWindow, StartsEmptyWithQuerySelected)
{
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("Kestrel"));
    EXPECT_EQ(Form->FileList->count(), 0);
    EXPECT_TRUE(StatusText().isEmpty());
    EXPECT_TRUE(Form->Status->isReadOnly());
    EXPECT_TRUE(Form->optQuery->isChecked());
    EXPECT_FALSE(Form->chkProcess->isChecked());
    EXPECT_EQ(Form->chkProcess->text(), QStringLiteral("Process when dropped"));
}

TEST_F(KestrelWindow, ClosingTheWindowSaysSo)
{
    bool closed = false;
    // Checked straight after close(), so the Closed signal must arrive during the close call
    // itself.
    QObject::connect(Form.get(), &TForm1::Closed, [&closed] { closed = true; });
    Form->close();
    EXPECT_TRUE(closed);
}

// The list must equal exactly the dropped paths, so the earlier line has to be gone. An empty log
// shows that a drop without processing loads no module.
TEST_F(KestrelWindow, DropWithoutProcessingListsThePathsInDropOrder)
{
    Form->FileList->addItem(QStringLiteral("left from before"));
    const QStringList paths = {TempPath("c.dll"), TempPath("a.ocx"), TempPath("b.so")};
    Drop(paths);
    EXPECT_EQ(Lines(), paths);
    EXPECT_TRUE(StatusText().isEmpty());
    EXPECT_TRUE(Calls().isEmpty());
}

TEST_F(KestrelWindow, RegisterAndUnregisterCallTheirEntryPointOnceAndUnloadTheModule)
{
    const QString server = ServerModule("ok");
    struct Case {
        QRadioButton* option;
        const char* entryPoint;
        QString message;
    } cases[] = {
        {Form->optRegister, "DllRegisterServer", "Registered Successfully!\n" + server},
        {Form->optUnregister, "DllUnregisterServer", "Unregistered Successfully!\n" + server},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entryPoint);
        // The same file as FLog. Removing it between cases means each case reads only its own
        // calls.
        QFile::remove(TempPath("calls.log"));
        Select(c.option);
        DoubleClick(server);
        EXPECT_EQ(StatusText(), c.message);
        EXPECT_EQ(Calls(), (QStringList{"load", c.entryPoint, "unload"}));
        EXPECT_FALSE(IsLoaded(server));
        // A null override cursor shows that any busy cursor set for the call was taken off again.
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
}

TEST_F(KestrelWindow, ClickingAListedFileOnlyDescribesIt)
{
    Select(Form->optRegister);
    Form->FileList->addItem(ServerModule("ok"));
    Form->FileList->setCurrentRow(0);
    // The module built beside the tests has no version resource, so the description is the
    // no-version text, and an empty log shows that describing loads nothing.
    Form->FileListClick();
    EXPECT_EQ(StatusText(), QStringLiteral("(No Product Version available for this file)"));
    EXPECT_TRUE(Calls().isEmpty());
}

// The list used by keys as by the mouse: moving to a line describes its file as a click does, and Enter
// handles it by the option chosen, as a double-click does.
TEST_F(KestrelWindow, TheListIsUsedByKeysAsByTheMouse)
{
    const QString server = ServerModule("ok");
    Form->FileList->addItem(server);
    Form->FileList->addItem(TempPath("missing.dll"));
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    Form->FileList->setFocus(Qt::TabFocusReason);
    // End moves to the missing file, which gives "File not found". Up then moves to the server
    // module. Each move is described, as a click would be.
    QTest::keyClick(Form->FileList, Qt::Key_End);
    EXPECT_EQ(StatusText(), QStringLiteral("File not found"));
    QTest::keyClick(Form->FileList, Qt::Key_Up);
    EXPECT_EQ(StatusText(), QStringLiteral("(No Product Version available for this file)"));
    EXPECT_TRUE(Calls().isEmpty());

    // Tab to the options, Right to Register, back to the list and Enter.
    for (int step = 0; step < 10 && QApplication::focusWidget() != Form->optQuery; ++step)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), Form->optQuery);
    // Right on a checked radio button moves the check to the next option in its group, here
    // optRegister.
    QTest::keyClick(Form->optQuery, Qt::Key_Right);
    EXPECT_TRUE(Form->optRegister->isChecked());
    for (int step = 0; step < 10 && QApplication::focusWidget() != Form->FileList; ++step)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), Form->FileList);
    // Enter handles the current line, the server module chosen by Up, with the option now checked.
    QTest::keyClick(Form->FileList, Qt::Key_Return);
    EXPECT_EQ(StatusText(), "Registered Successfully!\n" + server);
    EXPECT_EQ(Calls(), (QStringList{"load", "DllRegisterServer", "unload"}));
}

// Each failure is reported in the status box for a double-clicked file and as a line at the top of the list
// for a dropped one; files that cannot be read stop a drop with a status message instead.
TEST_F(KestrelWindow, FailuresGiveTheirMessages)
{
    // Longer than an ELF header, so that the loader names what is wrong with it.
    const QString text = TempFile("notes.dll", QByteArray("not a module at all\n").repeated(8));
    const QString folder = TempPath("folder.dll");
    // A folder given a module's name must be treated as a missing file.
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString noEntry = ServerModule("noentry");
    const QString failing = ServerModule("fail");
    const QString missing = TempPath("missing.dll");
    struct Case {
        const char* name;
        QString path;
        QRadioButton* option;
        QString status;
        QString listLine;  // empty: the drop stops with the status message
    } cases[] = {
        {"text file", text, Form->optRegister, "Operation Failed!\n" + text + "\ninvalid ELF header",
         "Failed!: " + text + " (invalid ELF header)"},
        {"no entry point", noEntry, Form->optRegister,
         "Process failed in obtaining entry point or creating thread.",
         "Failed! (Thread/EntryPoint): " + noEntry},
        {"failure code on register", failing, Form->optRegister,
         "Operation Failed! (code 0x80004005)\n" + failing, "Failed! (code 0x80004005): " + failing},
        {"failure code on unregister", failing, Form->optUnregister,
         "Operation Failed! (code 0x80004005)\n" + failing, "Failed! (code 0x80004005): " + failing},
        {"folder", folder, Form->optRegister, "File not found", ""},
        {"missing file", missing, Form->optUnregister, "File not found", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Select(c.option);
        // DoubleClick appends its path, so clearing first leaves that path as the only line.
        Form->FileList->clear();
        DoubleClick(c.path);
        EXPECT_EQ(StatusText(), c.status);

        // Cleared so that the drop's status check cannot be met by the message left from the
        // double-click.
        Form->Status->clear();
        // The drop replaces the list. Results go in newest first, so the failing path, dropped
        // first, should be the bottom line, with the working module's result above it. When the
        // path cannot be read, the drop stops before the second module and the list stays empty.
        DropProcessed({c.path, ServerModule("ok")});
        if (c.listLine.isEmpty()) {
            EXPECT_EQ(StatusText(), c.status);
            EXPECT_TRUE(Lines().isEmpty());
        } else {
            ASSERT_EQ(Lines().size(), 2);
            EXPECT_EQ(Lines().last(), c.listLine);
        }
        // Even a failed call must not leave the module in the process.
        EXPECT_FALSE(IsLoaded(c.path));
    }
}

TEST_F(KestrelWindow, ABlankLineOrBlankDropAsksForAPath)
{
    Form->FileList->addItem(QStringLiteral("   "));
    Form->FileList->setCurrentRow(0);
    // A line of spaces counts as no path at all.
    Form->FileListDblClick();
    EXPECT_EQ(StatusText(), QStringLiteral("No path and filename yet"));

    Form->Status->clear();
    Select(Form->optRegister);
    // A blank first entry stops the drop before the working module is reached, so nothing is
    // called.
    DropProcessed({QString(), ServerModule("ok")});
    EXPECT_EQ(StatusText(), QStringLiteral("No path and filename yet"));
    EXPECT_TRUE(Calls().isEmpty());
}

TEST_F(KestrelWindow, ProcessedDropListsResultsNewestFirst)
{
    const QString first = ServerModule("ok");
    const QString second = TempPath("second.so");
    // A copy gives a second path, so the drop processes two files that hold the same module code.
    ASSERT_TRUE(QFile::copy(first, second));
    Select(Form->optRegister);
    DropProcessed({first, second});
    EXPECT_EQ(Lines(), (QStringList{"Registered!: " + second, "Registered!: " + first}));
    EXPECT_EQ(StatusText(), QStringLiteral("(No Product Version available for this file)"));
    EXPECT_EQ(Calls().count(QStringLiteral("DllRegisterServer")), 2);
}

TEST_F(KestrelWindow, AnUnreadableFileStopsTheDropAndLaterResultsGoToTheStatusBox)
{
    const QString first = ServerModule("ok");
    const QString third = TempPath("third.so");
    ASSERT_TRUE(QFile::copy(first, third));
    Select(Form->optRegister);
    // The drop stops at the missing file, so third is never processed.
    DropProcessed({first, TempPath("gone.so"), third});
    EXPECT_EQ(Lines(), QStringList{"Registered!: " + first});
    EXPECT_EQ(StatusText(), QStringLiteral("File not found"));
    EXPECT_EQ(Calls().count(QStringLiteral("DllRegisterServer")), 1);

    DoubleClick(third);
    EXPECT_EQ(StatusText(), "Registered Successfully!\n" + third);
    // The double-click's result goes only to the status box. The two lines are first's result and
    // the path that DoubleClick itself appended.
    EXPECT_EQ(Lines().size(), 2);
}

TEST_F(KestrelWindow, ProcessedQueryDropListsThePathAndShowsTheVersion)
{
#ifndef KESTREL_PE_MODULE
    GTEST_SKIP() << "mingw-w64 binutils were missing at configure time (scripts/deps.sh installs them)";
#else
    const QString module = QStringLiteral(KESTREL_PE_MODULE);
    const QString plain = TempFile("plain.txt", "text");
    DropProcessed({module, plain});
    // A query drop lists bare paths, newest first, so the module dropped first ends up on row 1.
    EXPECT_EQ(Lines(), (QStringList{plain, module}));
    EXPECT_EQ(StatusText(), QStringLiteral("(No Product Version available for this file)"));

    Form->FileList->setCurrentRow(1);
    Form->FileListClick();
    EXPECT_EQ(
        StatusText(),
        QStringLiteral("Company Name:  Northwind Registrar Works Limited\nProduct Version:  2.7.1.8 beta"));
#endif
}

TEST_F(KestrelWindow, TimeOutLeavesTheWindowUsableAndUnloadsTheModuleWhenTheCallReturns)
{
    const QString hang = ServerModule("hang");
    // Shortened so the hanging call times out after 200 ms and the test stays quick.
    Form->SetRegisterWait(200ms);
    Select(Form->optRegister);
    DoubleClick(hang);
    EXPECT_EQ(StatusText(), QStringLiteral("Process failed in signaled state or time-out."));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    DropProcessed({hang});
    EXPECT_EQ(Lines(), QStringList{"Failed! (State/Timeout): " + hang});
    // After a time-out the module stays loaded while its call is still running.
    EXPECT_TRUE(IsLoaded(hang));

    const QString server = ServerModule("ok");
    // A working module registering normally shows that the window is still usable while the hung
    // calls go on.
    DoubleClick(server);
    EXPECT_EQ(StatusText(), "Registered Successfully!\n" + server);

    // RTLD_NOLOAD hands back the copy already loaded and never loads a fresh one. ServerRelease
    // comes from that copy and is expected to let the hung calls return.
    void* handle = ::dlopen(QFile::encodeName(hang).constData(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr);
    reinterpret_cast<void (*)()>(::dlsym(handle, "ServerRelease"))();
    ::dlclose(handle);
    // Unloading happens only after the hung calls come back, so the test polls every 5 ms for up
    // to 10 s instead of checking once.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (IsLoaded(hang) && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
    EXPECT_FALSE(IsLoaded(hang));
    // Two returns, one from the double-click and one from the drop. With "unload" as the last
    // line, the module was unloaded only after both had come back.
    EXPECT_EQ(Calls().count(QStringLiteral("DllRegisterServer returned")), 2);
    EXPECT_EQ(Calls().last(), QStringLiteral("unload"));
}

TEST_F(KestrelWindow, UnregisteringInADropEmptiesTheListOnTheNextOptionClick)
{
    const QString server = ServerModule("ok");
    Select(Form->optUnregister);
    DropProcessed({server});
    EXPECT_EQ(Lines(), QStringList{"Unregistered!: " + server});
    // An unregister inside a drop marks the list, and the next option click empties it.
    Form->chkProcess->click();
    EXPECT_TRUE(Lines().isEmpty());

    // An unregister outside a drop clears the mark again.
    DoubleClick(server);
    Select(Form->optQuery);
    EXPECT_EQ(Lines(), QStringList{server});
}

TEST_F(KestrelWindow, RegisteringInADropLeavesTheListOnOptionClicks)
{
    const QString server = ServerModule("ok");
    Select(Form->optRegister);
    DropProcessed({server});
    Select(Form->optUnregister);
    Form->chkProcess->click();
    EXPECT_EQ(Lines(), QStringList{"Registered!: " + server});
}

TEST_F(KestrelWindow, ARelativePathLoadsTheFileItNamesNotOneFromTheLibraryPath)
{
    const QString previous = QDir::currentPath();
    // A bare name given to dlopen is looked up along the library path, not in the working folder.
    // The expected status and log show that the file in the current folder was the one loaded.
    QDir::setCurrent(QStringLiteral(KESTREL_SERVER_DIR));
    Select(Form->optRegister);
    DoubleClick(QStringLiteral("server_ok.so"));
    // Restored before any check, so a failed expectation cannot leave later tests in the server
    // folder.
    QDir::setCurrent(previous);
    EXPECT_EQ(StatusText(), QStringLiteral("Registered Successfully!\nserver_ok.so"));
    EXPECT_TRUE(Calls().contains(QStringLiteral("DllRegisterServer")));
}

}  // namespace
