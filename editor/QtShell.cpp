#include "editor/QtShell.h"

#include <QDesktopServices>
#include <QDir>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace {

// How long the desktop's handler table may take to answer.
constexpr int kHandlerQueryMs = 3000;

// The kind of content the desktop picks a handler by: the file's type for a local file, else the scheme.
QString HandlerKind(const QUrl& address)
{
    if (address.isLocalFile())
        return QMimeDatabase().mimeTypeForFile(address.toLocalFile(), QMimeDatabase::MatchExtension).name();
    return QStringLiteral("x-scheme-handler/") + address.scheme().toLower();
}

// Whether the desktop has a program for the address. The desktop's opener starts detached and reports
// nothing when no program is set, so the handler table is asked first; without a way to ask, the opener
// has its chance.
bool HasHandler(const QUrl& address)
{
    if (!qEnvironmentVariableIsEmpty("BROWSER") && !address.isLocalFile()) return true;
    const QString query = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (query.isEmpty()) return true;
    QProcess process;
    process.start(query, {QStringLiteral("query"), QStringLiteral("default"), HandlerKind(address)});
    if (!process.waitForFinished(kHandlerQueryMs) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished();
        return true;
    }
    return !process.readAllStandardOutput().trimmed().isEmpty();
}

}  // namespace

bool TQtShell::OpenUrl(const std::string& url)
{
    const QUrl address(QString::fromStdString(url), QUrl::StrictMode);
    if (!address.isValid() || address.scheme().isEmpty()) return false;
    if (!HasHandler(address)) return false;
    return QDesktopServices::openUrl(address);
}

bool TQtShell::CanOpen(const std::string& url)
{
    const QUrl address(QString::fromStdString(url), QUrl::StrictMode);
    return address.isValid() && !address.scheme().isEmpty() && HasHandler(address);
}

std::string TQtShell::FindProgram(const std::string& name)
{
    return QStandardPaths::findExecutable(QString::fromStdString(name)).toStdString();
}

bool TQtShell::StartProgram(const std::string& path, const std::vector<std::string>& arguments)
{
    const QString program = QString::fromStdString(path);
    // A bare name would be looked up where the program happens to be running.
    if (!QDir::isAbsolutePath(program)) return false;
    QStringList list;
    for (const std::string& argument : arguments) list.push_back(QString::fromStdString(argument));
    return QProcess::startDetached(program, list);
}
