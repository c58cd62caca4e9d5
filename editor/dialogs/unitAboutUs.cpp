/*
 * Builds the modal About box: fixed-position labels filled from publisher texts, a banner, and an
 * Ok button in a footer. The banner is read from a file in the program folder or drawn in its
 * place. Four labels act as links, and the dialog filters their events to colour them under the
 * pointer and under the keys. The filter also opens a link on a left click, Enter or Space.
 * OpenLink maps each link label to an address from the stored texts and hands it to the shell
 * service, skipping empty addresses.
 */
#include "editor/dialogs/unitAboutUs.h"

#include <QEvent>
#include <QFrame>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

#include "editor/QtStrings.h"
#include "editor/frame/EditorServices.h"

namespace {

// Fixed client size in pixels; the banner fills the top 93 rows and the footer the bottom 48.
constexpr int kClientWidth = 476;
constexpr int kClientHeight = 401;
constexpr int kBannerHeight = 93;
constexpr int kFooterHeight = 48;
// Left margin of the captions, which AddLabel also keeps as the right margin; values start at
// kValueLeft.
constexpr int kLeft = 24;
constexpr int kValueLeft = 130;

const QColor kLinkColor(Qt::blue);
const QColor kHoverColor(Qt::red);

// Only the WindowText role changes; the rest of the label's palette is kept.
void SetTextColor(QLabel& label, const QColor& color)
{
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, color);
    label.setPalette(palette);
}

void SetIfGiven(QLabel* label, const std::string& text)
{
    // An empty text leaves the caption the constructor gave.
    if (!text.empty()) label->setText(QString::fromStdString(text));
}

// The banner drawn by the program: the product's name on a deep blue band.
QPixmap BuiltInBanner(const QString& productName)
{
    QPixmap banner(kClientWidth, kBannerHeight);
    QPainter painter(&banner);
    // The gradient runs corner to corner, from the darker blue at top left to the lighter blue at
    // bottom right.
    QLinearGradient band(0, 0, kClientWidth, kBannerHeight);
    band.setColorAt(0, QColor(18, 38, 92));
    band.setColorAt(1, QColor(40, 110, 170));
    painter.fillRect(banner.rect(), band);
    QFont font = painter.font();
    font.setPixelSize(36);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    // The name sits 24 pixels in from the left and is centred vertically in the band.
    painter.drawText(banner.rect().adjusted(kLeft, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, productName);
    return banner;
}

}  // namespace

TfrmAboutUs::TfrmAboutUs(TShellService& shell, const TPublisherTexts& texts, const std::string& programFolder,
                         QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      FShell(shell),
      FTexts(texts)
{
    setObjectName(QStringLiteral("frmAboutUs"));
    setWindowTitle(QStringLiteral("About Us"));
    setFixedSize(kClientWidth, kClientHeight);
    setModal(true);

    FBanner = new QLabel(this);
    FBanner->setObjectName(ToQString(aboutus::imgBanner));
    FBanner->setGeometry(0, 0, kClientWidth, kBannerHeight);
    // An image of another size is stretched to fill the band.
    FBanner->setScaledContents(true);

    FProductName = AddLabel(aboutus::lblProductName, QStringLiteral("Product"), kLeft, 108);
    QFont title = FProductName->font();
    title.setPixelSize(20);
    title.setBold(true);
    FProductName->setFont(title);
    FCompanyName = AddLabel(aboutus::lblCompanyName, QStringLiteral("Company"), kLeft, 140);
    // Captions passed no name get no object name.
    AddLabel({}, QStringLiteral("Version"), kLeft, 166);
    FVersionNo = AddLabel(aboutus::lblVersionNo, QStringLiteral("1.0"), kValueLeft, 166);
    FCopyright = AddLabel(aboutus::lblCopyright, QStringLiteral("All rights reserved."), kLeft, 192);
    AddLabel({}, QStringLiteral("Email Support:"), kLeft, 226);
    FSupportEmail = AddLabel(aboutus::lblSupportEmail, QStringLiteral("support"), kValueLeft, 226);
    AddLabel({}, QStringLiteral("HelpCenter:"), kLeft, 250);
    FHelpCenter = AddLabel(aboutus::lblHelpCenter, QStringLiteral("Help Center"), kValueLeft, 250);
    FCompanyURL = AddLabel(aboutus::lblCompanyURL, QStringLiteral("Web Site"), kLeft, 280);
    FLabel1 = AddLabel(aboutus::lblLabel1, QStringLiteral("Visit us"), kLeft, 304);

    // All three get the link colour; only the company address is also underlined.
    for (QLabel* link : {FCompanyURL, FSupportEmail, FHelpCenter}) SetTextColor(*link, kLinkColor);
    QFont underlined = FCompanyURL->font();
    underlined.setUnderline(true);
    FCompanyURL->setFont(underlined);
    for (QLabel* link : {FCompanyURL, FSupportEmail, FLabel1}) link->setCursor(Qt::PointingHandCursor);
    for (QLabel* link : {FCompanyURL, FSupportEmail, FHelpCenter, FLabel1}) {
        // Mouse tracking makes MouseMove reach the filter without a button held.
        link->setMouseTracking(true);
        // Tab reaches each link and Enter or Space opens it, as a click does.
        link->setFocusPolicy(Qt::StrongFocus);
        link->installEventFilter(this);
    }

    auto* footer = new QFrame(this);
    footer->setGeometry(0, kClientHeight - kFooterHeight, kClientWidth, kFooterHeight);
    footer->setFrameShape(QFrame::StyledPanel);
    // The & makes Alt+O a shortcut for Ok.
    FOk = new QPushButton(QStringLiteral("&Ok"), footer);
    FOk->setObjectName(ToQString(aboutus::btnOk));
    FOk->setGeometry(kClientWidth - 100, 10, 80, 28);
    // Enter anywhere in the box presses Ok; Esc closes it as any dialog's does.
    FOk->setDefault(true);
    // The box opens with the keys on Ok, not on the first link.
    FOk->setFocus();
    connect(FOk, &QPushButton::clicked, this, &QDialog::accept);

    // Labels are filled before the banner is loaded, because the drawn banner takes its text from
    // the product name label.
    loadPublisherLabels(texts);
    LoadBanner(programFolder);
}

QLabel* TfrmAboutUs::AddLabel(std::string_view name, const QString& caption, int left, int top)
{
    auto* label = new QLabel(caption, this);
    if (!name.empty()) label->setObjectName(ToQString(name));
    label->move(left, top);
    // The width runs to kLeft from the right edge: a value label at 130 is 476 - 130 - 24 = 322
    // pixels wide.
    label->setFixedWidth(kClientWidth - left - kLeft);
    return label;
}

void TfrmAboutUs::loadPublisherLabels(const TPublisherTexts& texts)
{
    SetIfGiven(FProductName, texts.ProductName);
    SetIfGiven(FCompanyName, texts.MakerName);
    SetIfGiven(FCompanyURL, texts.MakerUrl);
    SetIfGiven(FSupportEmail, texts.SupportEmail);
    SetIfGiven(FVersionNo, texts.Version);
    SetIfGiven(FCopyright, texts.LegalNotice);
    SetIfGiven(FHelpCenter, texts.HelpCenterUrl);
    // The second link's caption changes only when it has an address; otherwise it keeps its
    // default caption.
    if (!texts.SecondLinkUrl.empty()) FLabel1->setText(QString::fromStdString(texts.SecondLinkCaption));
}

void TfrmAboutUs::LoadBanner(const std::string& programFolder)
{
    // The file name is appended to programFolder as it stands, so the folder must end with a
    // separator.
    const QImage picture(QString::fromStdString(programFolder + "About.JPG"));
    // A missing or unreadable file gives a null image, and the drawn banner takes its place.
    FBanner->setPixmap(picture.isNull() ? BuiltInBanner(FProductName->text()) : QPixmap::fromImage(picture));
}

bool TfrmAboutUs::eventFilter(QObject* watched, QEvent* event)
{
    auto* label = qobject_cast<QLabel*>(watched);
    // Only the link labels have this filter installed; anything else goes to the base class
    // untouched.
    if (label == nullptr) return QDialog::eventFilter(watched, event);
    // The second link keeps its colour; the others turn red under the pointer.
    const bool hovers = label != FLabel1;
    switch (event->type()) {
        case QEvent::Enter:
        case QEvent::MouseMove:
            if (hovers) SetTextColor(*label, kHoverColor);
            break;
        case QEvent::Leave:
            if (hovers) SetTextColor(*label, kLinkColor);
            break;
        // The link with the keys shows in the pointer's colour, the second link too.
        case QEvent::FocusIn:
            SetTextColor(*label, kHoverColor);
            break;
        case QEvent::FocusOut:
            // On losing focus, FLabel1 returns to the dialog's text colour and the others to the
            // link colour.
            SetTextColor(*label, label == FLabel1 ? palette().color(QPalette::WindowText) : kLinkColor);
            break;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Other keys go on to the label, Tab among them, so focus can still move.
            if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Space) break;
            OpenLink(*label);
            return true;
        }
        case QEvent::MouseButtonRelease: {
            // Opens on release of the left button, not on press; other buttons pass on.
            if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) break;
            OpenLink(*label);
            return true;
        }
        default:
            break;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmAboutUs::OpenLink(const QLabel& label)
{
    std::string address;
    if (&label == FCompanyURL) address = FTexts.MakerUrl;
    // The support address gets a mailto prefix; with no email given, the label opens nothing.
    if (&label == FSupportEmail && !FTexts.SupportEmail.empty()) address = "mailto:" + FTexts.SupportEmail;
    if (&label == FHelpCenter) address = FTexts.HelpCenterUrl;
    if (&label == FLabel1) address = FTexts.SecondLinkUrl;
    // A link that cannot be opened says nothing.
    if (!address.empty()) FShell.OpenUrl(address);
}
