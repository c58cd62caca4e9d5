#pragma once
// The About box: the product's name, version and legal notice, the maker, and links to the maker's site, to
// support by e-mail, to the help centre and to a second page of the maker. A banner picture heads it; an
// "About.JPG" in the program's folder takes the place of the built-in one.

#include <QDialog>
#include <string>
#include <string_view>

#include "editor/frame/Publisher.h"

class QLabel;
class QPushButton;
class TShellService;

namespace aboutus {
inline constexpr std::string_view imgBanner = "imgBanner";
inline constexpr std::string_view lblProductName = "lblProductName";
inline constexpr std::string_view lblCompanyName = "lblCompanyName";
inline constexpr std::string_view lblVersionNo = "lblVersionNo";
inline constexpr std::string_view lblCopyright = "lblCopyright";
inline constexpr std::string_view lblSupportEmail = "lblSupportEmail";
inline constexpr std::string_view lblHelpCenter = "lblHelpCenter";
inline constexpr std::string_view lblCompanyURL = "lblCompanyURL";
inline constexpr std::string_view lblLabel1 = "lblLabel1";
inline constexpr std::string_view btnOk = "btnOk";
}  // namespace aboutus

class TfrmAboutUs : public QDialog {
    Q_OBJECT
public:
    // Links open through shell; programFolder is where "About.JPG" may lie.
    TfrmAboutUs(TShellService& shell, const TPublisherTexts& texts, const std::string& programFolder,
                QWidget* parent = nullptr);

    // Each label takes its text when the text is not empty and keeps its caption otherwise.
    void loadPublisherLabels(const TPublisherTexts& texts);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* AddLabel(std::string_view name, const QString& caption, int left, int top);
    void LoadBanner(const std::string& programFolder);
    void OpenLink(const QLabel& label);

    TShellService& FShell;
    TPublisherTexts FTexts;
    QLabel* FBanner = nullptr;
    QLabel* FProductName = nullptr;
    QLabel* FCompanyName = nullptr;
    QLabel* FVersionNo = nullptr;
    QLabel* FCopyright = nullptr;
    QLabel* FSupportEmail = nullptr;
    QLabel* FHelpCenter = nullptr;
    QLabel* FCompanyURL = nullptr;
    QLabel* FLabel1 = nullptr;
    QPushButton* FOk = nullptr;
};
