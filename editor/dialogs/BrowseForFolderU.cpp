/*
 * Shows the platform folder picker through Qt and returns the chosen path as a std::string, empty
 * when cancelled.
 */
#include "editor/dialogs/BrowseForFolderU.h"

#include <QFileDialog>

std::string browseForFolder(QWidget* owner, const std::string& title, const std::string& initialFolder)
{
    return QFileDialog::getExistingDirectory(owner, QString::fromStdString(title),
                                             QString::fromStdString(initialFolder))
        .toStdString();
}
