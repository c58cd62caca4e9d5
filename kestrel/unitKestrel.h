#pragma once
// Kestrel's one window: registers, unregisters or describes the server modules dropped on or listed in it.

#include <QListWidget>
#include <QStringList>
#include <QWidget>
#include <chrono>

class QCheckBox;
class QPlainTextEdit;
class QRadioButton;

// The file list takes files dropped from the desktop and hands their local paths on in the order given.
class TFileListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TFileListBox(QWidget* parent);

signals:
    void FilesDropped(const QStringList& paths);
    // The keys moved the selection to another line, as a click on it would.
    void KeyMoved();
    // Enter on the selected line, the keys' double-click.
    void EnterPressed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);

    // How long a registration call may run before the window stops waiting for it.
    void SetRegisterWait(std::chrono::milliseconds wait) { FRegisterWait = wait; }

    void FileListClick();
    void FileListDblClick();
    void FileListOLEDragDrop(const QStringList& paths);
    void OptionClick();

    // True for a regular file that can be opened for reading; folders, unreadable and missing files give
    // False.
    static bool FileExists(const QString& path);
    bool ReadVersionInfo(const QString& path);
    void ShowVersionInfo(const QString& path);
    // The empty command registers, "u" or "U" unregisters.
    void RunRegisterCommand(const QString& path, const QString& command);

    TFileListBox* FileList;
    QPlainTextEdit* Status;
    QCheckBox* chkProcess;
    QRadioButton* optQuery;
    QRadioButton* optRegister;
    QRadioButton* optUnregister;

signals:
    // A tool window does not end the program when it closes, so the program listens for this.
    void Closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool TakeSelectedFile();
    void HandleByMode(const QString& path);
    void SetStatus(const QString& text);
    // Results go to the status box, or while a drop is processed, to a line at the top of the list.
    void Report(const QString& statusText, const QString& listLine);

    QString FCurrentFile;
    QString FCompanyName;
    QString FProductVersion;
    bool FDropMode = false;
    bool FUnregisteredInDropMode = false;
    bool FCommandRan = false;
    std::chrono::milliseconds FRegisterWait{10000};
};
