#include "editor/QtShell.h"

#include <QDesktopServices>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

bool TQtShell::OpenUrl(const std::string& url)
{
    const QUrl address(QString::fromStdString(url), QUrl::StrictMode);
    if (!address.isValid() || address.scheme().isEmpty()) return false;
    return QDesktopServices::openUrl(address);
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
