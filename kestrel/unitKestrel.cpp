/*
 * Drives Kestrel's window. Dropped paths arrive through TFileListBox::FilesDropped at
 * FileListOLEDragDrop; a click or key move on a line shows that file's version strings; a
 * double-click or Enter shows them and then registers or unregisters the file, as the options
 * choose. RunRegisterCommand loads the module by absolute path, finds its entry point and waits
 * for it on a worker thread. FCurrentFile names the file in result messages, and FDropMode, set
 * for one drop, makes Report write results as lines at the top of the list instead of the status
 * box.
 */
#include "kestrel/unitKestrel.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QUrl>

#include "kestrel/ComServer.h"
#include "kestrel/VersionInfo.h"

namespace {

const QString kLineBreak = QStringLiteral("\r\n");
const QString kNoPath = QStringLiteral("No path and filename yet");
const QString kFileNotFound = QStringLiteral("File not found");
const QString kNoVersion = QStringLiteral("(No Product Version available for this file)");

// The hourglass for as long as a registration call is waited for.
class TWaitCursor {
public:
    TWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

// Drop mode lasts for one drop, however its processing ends.
class TDropModeScope {
public:
    explicit TDropModeScope(bool& dropMode) : FDropMode(dropMode) { FDropMode = true; }
    ~TDropModeScope() { FDropMode = false; }
    TDropModeScope(const TDropModeScope&) = delete;
    TDropModeScope& operator=(const TDropModeScope&) = delete;

private:
    bool& FDropMode;
};

// Formats the 32-bit pattern of a result as eight upper-case hex digits, so kUnexpectedFailure
// gives "0x8000FFFF" and 5 gives "0x00000005".
QString ResultCode(THResult result)
{
    return QStringLiteral("0x") +
           QString::number(uint32_t(result), 16).toUpper().rightJustified(8, QLatin1Char('0'));
}

}  // namespace

TFileListBox::TFileListBox(QWidget* parent) : QListWidget(parent)
{
    setAcceptDrops(true);
    // A list widget scrolls its contents, and drops land on its viewport, so the viewport must
    // accept them too.
    viewport()->setAcceptDrops(true);
}

void TFileListBox::keyPressEvent(QKeyEvent* event)
{
    // Enter is consumed here so the base class never sees it; with no current line nothing is
    // emitted.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        if (currentItem() != nullptr) emit EnterPressed();
        return;
    }
    // Comparing rows keeps keys that leave the selection where it is, such as Up on the first
    // line, from emitting KeyMoved.
    const int before = currentRow();
    QListWidget::keyPressEvent(event);
    if (currentRow() != before) emit KeyMoved();
}

void TFileListBox::dragEnterEvent(QDragEnterEvent* event)
{
    // Only URL drags are accepted, both on entering and on each move, or the drop would be
    // refused.
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void TFileListBox::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void TFileListBox::dropEvent(QDropEvent* event)
{
    if (!event->mimeData()->hasUrls()) {
        event->ignore();
        return;
    }
    // Something that is no local file arrives as a blank path, which processing then reports.
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        paths << (url.isLocalFile() ? url.toLocalFile() : QString());
    event->acceptProposedAction();
    emit FilesDropped(paths);
}

// A fixed-size tool window whose title bar carries only the system menu and the close button.
TForm1::TForm1(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Kestrel"));
    setFixedSize(401, 258);
    QFont font(QStringLiteral("Verdana"));
    font.setPointSizeF(8.25);
    setFont(font);

    FileList = new TFileListBox(this);
    FileList->setObjectName(QStringLiteral("FileList"));
    FileList->setGeometry(0, 0, 401, 186);

    Status = new QPlainTextEdit(this);
    Status->setObjectName(QStringLiteral("Status"));
    Status->setGeometry(0, 186, 401, 41);
    Status->setReadOnly(true);
    Status->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette grey = Status->palette();
    grey.setColor(QPalette::Base, QColor(192, 192, 192));
    Status->setPalette(grey);

    chkProcess = new QCheckBox(QStringLiteral("Process when dropped"), this);
    chkProcess->setObjectName(QStringLiteral("chkProcess"));
    chkProcess->setGeometry(6, 232, 160, 20);
    optQuery = new QRadioButton(QStringLiteral("Query"), this);
    optQuery->setObjectName(QStringLiteral("optQuery"));
    optQuery->setGeometry(170, 232, 62, 20);
    optQuery->setChecked(true);
    optRegister = new QRadioButton(QStringLiteral("Register"), this);
    optRegister->setObjectName(QStringLiteral("optRegister"));
    optRegister->setGeometry(234, 232, 76, 20);
    optUnregister = new QRadioButton(QStringLiteral("Unregister"), this);
    optUnregister->setObjectName(QStringLiteral("optUnregister"));
    optUnregister->setGeometry(312, 232, 88, 20);

    connect(FileList, &QListWidget::itemClicked, this, [this] { FileListClick(); });
    connect(FileList, &QListWidget::itemDoubleClicked, this, [this] { FileListDblClick(); });
    connect(FileList, &TFileListBox::KeyMoved, this, [this] { FileListClick(); });
    connect(FileList, &TFileListBox::EnterPressed, this, [this] { FileListDblClick(); });
    connect(FileList, &TFileListBox::FilesDropped, this, &TForm1::FileListOLEDragDrop);
    // The checkbox and every radio button share OptionClick, so any of them may clear the list.
    for (QAbstractButton* option :
         {static_cast<QAbstractButton*>(chkProcess), static_cast<QAbstractButton*>(optQuery),
          static_cast<QAbstractButton*>(optRegister), static_cast<QAbstractButton*>(optUnregister)}) {
        connect(option, &QAbstractButton::clicked, this, &TForm1::OptionClick);
    }
}

bool TForm1::FileExists(const QString& path)
{
    // isFile turns folders away; the open then checks that the file can be read, and the QFile
    // closes it on leaving.
    if (!QFileInfo(path).isFile()) return false;
    QFile file(path);
    return file.open(QIODevice::ReadOnly);
}

bool TForm1::ReadVersionInfo(const QString& path)
{
    // encodeName gives the path in the local 8-bit encoding that the file functions take.
    const std::vector<uint8_t> block = ReadVersionBlock(QFile::encodeName(path).toStdString());
    if (block.empty()) return false;
    const TVersionStrings strings = ParseVersionStrings(block);
    // Both fields are set whenever a block was found, but only a product version that is not blank
    // counts; with no block they keep the previous file's values, which ShowVersionInfo reads only
    // after a true return.
    FCompanyName = QString::fromStdU16String(strings.CompanyName);
    FProductVersion = QString::fromStdU16String(strings.ProductVersion);
    return !FProductVersion.trimmed().isEmpty();
}

void TForm1::ShowVersionInfo(const QString& path)
{
    if (ReadVersionInfo(path)) {
        SetStatus(QStringLiteral("Company Name:  ") + FCompanyName + kLineBreak +
                  QStringLiteral("Product Version:  ") + FProductVersion);
    } else {
        SetStatus(kNoVersion);
    }
}

void TForm1::RunRegisterCommand(const QString& path, const QString& command)
{
    // Set on any register or unregister attempt, even one that fails, and never cleared here.
    if (!optQuery->isChecked()) FCommandRan = true;
    std::string loaderReason;
    // QFileInfo turns a relative list entry into the absolute path Load requires.
    std::shared_ptr<TServerModule> module = TServerModule::Load(
        QFile::encodeName(QFileInfo(path).absoluteFilePath()).toStdString(), &loaderReason);
    if (!module) {
        const QString reason = QString::fromLocal8Bit(loaderReason.c_str());
        Report(
            QStringLiteral("Operation Failed!") + kLineBreak + FCurrentFile + kLineBreak + reason,
            QStringLiteral("Failed!: ") + FCurrentFile + QStringLiteral(" (") + reason + QStringLiteral(")"));
        return;
    }
    // The command is matched case-insensitively; the module is already loaded here, and it is
    // released on every early return.
    const QString lower = command.toLower();
    const char* name = lower.isEmpty()                ? "DllRegisterServer"
                       : lower == QStringLiteral("u") ? "DllUnregisterServer"
                                                      : nullptr;
    if (!name) {
        Report(QStringLiteral("Unknown Command Handle!") + kLineBreak + FCurrentFile,
               QStringLiteral("Unknown Handle!: ") + FCurrentFile);
        return;
    }
    const QString noEntryStatus =
        QStringLiteral("Process failed in obtaining entry point or creating thread.");
    const QString noEntryLine = QStringLiteral("Failed! (Thread/EntryPoint): ") + FCurrentFile;
    // A missing export is reported with the same words as a worker that could not start.
    const TServerEntry entry = module->EntryPoint(name);
    if (!entry) {
        Report(noEntryStatus, noEntryLine);
        return;
    }
    TServerCall call;
    {
        TWaitCursor cursor;
        call = CallOnWorker(std::move(module), entry, FRegisterWait);
    }
    switch (call.State) {
        case TCallState::csNotStarted:
            Report(noEntryStatus, noEntryLine);
            return;
        case TCallState::csTimedOut:
            Report(QStringLiteral("Process failed in signaled state or time-out."),
                   QStringLiteral("Failed! (State/Timeout): ") + FCurrentFile);
            return;
        case TCallState::csReturned:
            break;
    }
    // Only negative results are failures; zero and positive codes count as success.
    if (call.Result < 0) {
        const QString code = ResultCode(call.Result);
        Report(QStringLiteral("Operation Failed! (code %1)").arg(code) + kLineBreak + FCurrentFile,
               QStringLiteral("Failed! (code %1): ").arg(code) + FCurrentFile);
        return;
    }
    if (lower.isEmpty()) {
        Report(QStringLiteral("Registered Successfully!") + kLineBreak + FCurrentFile,
               QStringLiteral("Registered!: ") + FCurrentFile);
    } else {
        Report(QStringLiteral("Unregistered Successfully!") + kLineBreak + FCurrentFile,
               QStringLiteral("Unregistered!: ") + FCurrentFile);
        // True only after a successful unregister during a drop; a successful unregister outside a
        // drop sets it back to false, and registering leaves it alone.
        FUnregisteredInDropMode = FDropMode;
    }
}

// Takes the first selected line; with none nothing is reported. FCurrentFile is set before the
// checks, so a blank or missing path still replaces it.
bool TForm1::TakeSelectedFile()
{
    const QList<QListWidgetItem*> selected = FileList->selectedItems();
    if (selected.isEmpty()) return false;
    FCurrentFile = selected.first()->text();
    if (FCurrentFile.trimmed().isEmpty()) {
        SetStatus(kNoPath);
        return false;
    }
    if (!FileExists(FCurrentFile)) {
        SetStatus(kFileNotFound);
        return false;
    }
    return true;
}

// The version is shown first in every mode; with Query checked nothing more happens.
// ShowVersionInfo writes the status box directly, even during a drop.
void TForm1::HandleByMode(const QString& path)
{
    ShowVersionInfo(path);
    if (optRegister->isChecked()) {
        RunRegisterCommand(path, QString());
    } else if (optUnregister->isChecked()) {
        RunRegisterCommand(path, QStringLiteral("u"));
    }
}

void TForm1::FileListClick()
{
    if (TakeSelectedFile()) ShowVersionInfo(FCurrentFile);
}

void TForm1::FileListDblClick()
{
    if (TakeSelectedFile()) HandleByMode(FCurrentFile);
}

// The list is rebuilt for each drop. Unprocessed paths are listed in order. When processing, the
// first blank or missing path ends the whole drop; Query inserts each path at the top, so the list
// ends reversed and the status shows the last one, while register and unregister add only result
// lines.
void TForm1::FileListOLEDragDrop(const QStringList& paths)
{
    TDropModeScope dropMode(FDropMode);
    FileList->clear();
    for (const QString& path : paths) {
        if (!chkProcess->isChecked()) {
            FileList->addItem(path);
            continue;
        }
        FCurrentFile = path;
        if (path.trimmed().isEmpty()) {
            SetStatus(kNoPath);
            return;
        }
        if (!FileExists(path)) {
            SetStatus(kFileNotFound);
            return;
        }
        if (optQuery->isChecked()) {
            FileList->insertItem(0, path);
            ShowVersionInfo(path);
        } else {
            HandleByMode(path);
        }
    }
}

void TForm1::OptionClick()
{
    // Clears the list once a drop has unregistered something and a command has run; neither flag
    // is reset, so later clicks clear it again.
    if (FUnregisteredInDropMode && FCommandRan) FileList->clear();
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // The base handler runs first; Closed then lets main quit the application.
    QWidget::closeEvent(event);
    emit Closed();
}

void TForm1::SetStatus(const QString& text)
{
    // The messages keep the CR LF line break of the texts they are defined as; the text box breaks on LF.
    Status->setPlainText(QString(text).replace(kLineBreak, QStringLiteral("\n")));
}

void TForm1::Report(const QString& statusText, const QString& listLine)
{
    // In drop mode the status box is left unchanged and the line is put above earlier ones, so the
    // newest result comes first.
    if (FDropMode) {
        FileList->insertItem(0, listLine);
    } else {
        SetStatus(statusText);
    }
}
