/*
 * Drives the export wizard: TfrmExport shows six stage panels in a stack, sends each user action
 * to TExportModel through Run, and then Refresh copies every model value back into the controls.
 * TQtExportServices is the model's view of the program: it gives progress bars, folder browsing,
 * PDF writing through SaveExportPdf, opening files by shell, access to the current page's
 * background, placing a picture in a word-processor document, and help. ShowExportWizard ties the
 * services to the document and to the wizard's progress bar before it runs the dialog. The table
 * at the end links menu and quick-bar commands to the wizard, each with its own mode.
 */
#include "editor/dialogs/unitExport.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <cstring>
#include <stdexcept>

#include "editor/QtShell.h"
#include "editor/QtStrings.h"
#include "editor/frame/EditorServices.h"
#include "editor/frame/FrameNames.h"
#include "editor/commands/HelpCommands.h"
#include "editor/models/OutputCommands.h"
#include "editor/frame/unitLib.h"
#include "editor/dialogs/BrowseForFolderU.h"
#include "editor/dialogs/unitPro.h"
#include "engine/dtpDocument.h"
#include "engine/dtpPage.h"
#include "imaging/PictureBands.h"

namespace {

// Copies rows top to bottom-1 into a new 32-bit ARGB image. Each scanline gets width TColor32
// values as raw bytes, so rows 100 to 163 become a 64-row image with row 100 in scanline 0.
QImage ToImage(const TBandRows& rows, int top, int bottom, int width)
{
    QImage image(width, bottom - top, QImage::Format_ARGB32);
    // A null image means Qt could not allocate it; throwing turns that into a failed export
    // instead of a copy into nothing.
    if (image.isNull()) throw std::bad_alloc();
    for (int y = top; y < bottom; ++y)
        std::memcpy(image.scanLine(y - top), rows.Row(y), sizeof(TColor32) * static_cast<size_t>(width));
    return image;
}

// Each pair is a header caption and a column width in pixels; the group list, for example, gets
// four columns of 20, 75, 100 and 150.
QTreeWidget* NewList(QWidget* parent, const char* name,
                     std::initializer_list<std::pair<const char*, int>> columns)
{
    auto* list = new QTreeWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    // The lists are flat, so no indentation is left for tree branches.
    list->setRootIsDecorated(false);
    list->setColumnCount(static_cast<int>(columns.size()));
    QStringList headers;
    int column = 0;
    for (const auto& [caption, width] : columns) {
        headers << QString::fromLatin1(caption);
        list->setColumnWidth(column++, width);
    }
    list->setHeaderLabels(headers);
    return list;
}

// The selected row, or -1. Not the current row: keys move the selection before the current row follows, so
// while the selection changes the current row is still the one the keys left.
int SelectedRow(const QTreeWidget& list)
{
    const QList<QTreeWidgetItem*> selected = list.selectedItems();
    return selected.isEmpty() ? -1 : list.indexOfTopLevelItem(selected.front());
}

// The rows shown selected, and the keys' cursor on the selected row, so that Down and Up move on from it.
void ShowSelectedRow(QTreeWidget& list, int row)
{
    // A row of -1, or one past the end, deselects every row. topLevelItem then returns null, so
    // the cursor stays where it was.
    for (int i = 0; i < list.topLevelItemCount(); ++i) list.topLevelItem(i)->setSelected(i == row);
    if (QTreeWidgetItem* item = list.topLevelItem(row))
        list.selectionModel()->setCurrentIndex(list.indexFromItem(item), QItemSelectionModel::NoUpdate);
}

// A stage's panel takes no keys itself: its first control that Tab reaches gets them.
void FocusFirstControl(QWidget& panel)
{
    // Walks the focus chain from the panel round until it comes back to it. The first descendant
    // that is visible within the panel, enabled and reachable by Tab gets the focus; if there is
    // none, the panel takes it.
    for (QWidget* widget = panel.nextInFocusChain(); widget != &panel; widget = widget->nextInFocusChain())
        if (panel.isAncestorOf(widget) && widget->isVisibleTo(&panel) && widget->isEnabled() &&
            (widget->focusPolicy() & Qt::TabFocus) != 0) {
            widget->setFocus(Qt::TabFocusReason);
            return;
        }
    panel.setFocus();
}

// The object names set here are the ones the model names in FocusRequest, which Run looks up with
// findChild.
template <class T>
T* Named(T* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

}  // namespace

// ---- The services on Qt ----

void SaveExportPdf(const std::string& fileName, TPictureBands& picture, double widthInches,
                   double heightInches)
{
    // Written as a negation, so a NaN size is refused too.
    if (!(widthInches > 0 && heightInches > 0)) throw std::runtime_error("The PDF page has no size.");
    // QSaveFile writes to a temporary file and replaces fileName only at commit, so a failed
    // export leaves an existing file as it was.
    QSaveFile file(ToQString(fileName));
    if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error(ToStd(file.errorString()));
    {
        // The writer and painter live in this block, so the PDF is fully written to the file
        // before commit.
        QPdfWriter writer(&file);
        writer.setCreator(QStringLiteral("Sigilcraft"));
        // ExactMatch keeps the given size instead of snapping it to the nearest standard paper
        // size.
        const QPageSize size(QSizeF(widthInches, heightInches), QPageSize::Inch, QString(),
                             QPageSize::ExactMatch);
        // At 1200 dots per inch, a 2 by 3 inch page is 2400 by 3600 device units, which is the
        // page rectangle.
        writer.setResolution(1200);
        if (!writer.setPageSize(size) || !writer.setPageOrientation(QPageLayout::Portrait) ||
            !writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point))
            throw std::runtime_error("The PDF page size cannot be set.");
        QPainter painter;
        if (!painter.begin(&writer)) throw std::runtime_error("The PDF could not be started.");
        const QRectF page(0, 0, widthInches * writer.resolution(), heightInches * writer.resolution());
        // Band after band, each stretched to its share of the page's height: Qt writes each image as it is
        // drawn, so only one band and its encoded copy are held at a time. A picture of one band is drawn as
        // the page's one image.
        const int height = picture.Height();
        for (int band = 0; band < picture.BandCount(); ++band) {
            const int top = picture.BandTop(band), bottom = picture.BandBottom(band);
            const double y0 = page.height() * top / height;
            // The last band ends exactly at the page's height, so rounding leaves no gap at the
            // bottom. For a picture 1000 rows high on a 3600-unit page, rows 250 to 500 are drawn
            // from 900 to 1800.
            const double y1 = bottom == height ? page.height() : page.height() * bottom / height;
            painter.drawImage(QRectF(page.left(), y0, page.width(), y1 - y0),
                              ToImage(picture.Band(band), top, bottom, picture.Width()));
        }
        if (!painter.end()) throw std::runtime_error("The PDF could not be finished.");
    }
    if (!file.commit()) throw std::runtime_error(ToStd(file.errorString()));
}

// The bar is null until ShowExportWizard sets it; until then, progress is dropped.
void TQtExportServices::SetProgress(int position)
{
    if (!Bar) return;
    Bar->setValue(position);
    // repaint draws at once, before control goes back to the event loop.
    Bar->repaint();
}

void TQtExportServices::SetWaitProgress(int position)
{
    if (!frmpro) return;
    frmpro->Bar().setValue(position);
    frmpro->Bar().repaint();
}

std::optional<std::string> TQtExportServices::BrowseForFolder(const std::string& title,
                                                              const std::string& initial)
{
    // An empty result means the user cancelled, and the model is given no folder.
    std::string folder = browseForFolder(QApplication::activeWindow(), title, initial);
    if (folder.empty()) return std::nullopt;
    return folder;
}

void TQtExportServices::SavePDF(const std::string& fileName, TPictureBands& picture, double widthInches,
                                double heightInches)
{
    SaveExportPdf(fileName, picture, widthInches, heightInches);
}

bool TQtExportServices::OpenWithShell(const std::string& fileName)
{
    // The path becomes a fully encoded file URL, so spaces and other special characters in it
    // survive the trip to the shell.
    return TQtShell().OpenUrl(
        QUrl::fromLocalFile(ToQString(fileName)).toString(QUrl::FullyEncoded).toStdString());
}

bool TQtExportServices::PageHasBackgroundPicture()
{
    // No document, or no current page, means there is no background picture.
    TdtpPage* page = Document ? Document->CurrentPage() : nullptr;
    return page && HoldsPicture(page->BackgroundPicture());
}

void TQtExportServices::ClearPageBackgroundPicture()
{
    TdtpPage* page = Document ? Document->CurrentPage() : nullptr;
    if (!page) return;
    // After the bitmap is removed, the thumbnail and the document are redrawn so the cleared
    // background shows.
    page->BackgroundPicture().SetBitmap(nullptr);
    page->UpdateThumbnail();
    Document->Repaint();
}

void TQtExportServices::PlaceInWordDocument(const std::string& fileName, int left, int top, int height,
                                            int width)
{
    QWidget* parent = QApplication::activeWindow();
    // The size comes from the file's header without decoding the picture; a file that cannot be
    // read gives an invalid size of -1 by -1.
    const QSize size = QImageReader(ToQString(fileName)).size();
    try {
        TQtShell shell;
        bool opened = false;
        const std::string document = AddPictureToWordDocument(shell, fileName, size.width(), size.height(),
                                                              left, top, height, width, opened);
        // When no word processor opened the document, the user is told with the text
        // NoWordProcessorText builds from the document's name.
        if (!opened) QMessageBox::information(parent, QString(), ToQString(NoWordProcessorText(document)));
    } catch (const std::exception& error) {
        // Errors are shown to the user here and do not reach the model.
        QMessageBox::warning(parent, QString(), ToQString(error.what()));
    }
}

void TQtExportServices::ShowWaitWindow()
{
    if (!frmpro) return;
    frmpro->show();
    frmpro->repaint();
}

void TQtExportServices::CloseWaitWindow()
{
    if (frmpro) frmpro->hide();
}

// The wizard's stages name their help pages by context number.
void TQtExportServices::ShowHelp(int context)
{
    // The context number is passed on to HandleHelpRequest together with kHelpContext.
    TQtShell shell;
    bool callHelp = true;
    HandleHelpRequest(shell, kHelpContext, context, callHelp);
}

// ---- The window ----

TfrmExport::TfrmExport(TEditorContext context, TExportServices& services, int mode, QWidget* parent)
    : QDialog(parent), FModel(std::make_unique<TExportModel>(context, services, mode))
{
    // The object name and the names given by Named are what findChild looks up when the model asks
    // for the focus.
    setObjectName(QStringLiteral("frmExport"));
    setModal(true);
    resize(520, 400);

    auto* column = new QVBoxLayout(this);
    auto* title = Named(new QWidget(this), "pnlTitle");
    title->setAutoFillBackground(true);
    title->setBackgroundRole(QPalette::Base);
    auto* titleColumn = new QVBoxLayout(title);
    FTitle = Named(new QLabel(title), "lblTitle");
    QFont bold = FTitle->font();
    bold.setBold(true);
    FTitle->setFont(bold);
    FContent = Named(new QLabel(title), "lblContent");
    titleColumn->addWidget(FTitle);
    titleColumn->addWidget(FContent);
    column->addWidget(title);

    // The order matters: the stack index is ExportStage minus 1, so stage 1 must be added first.
    FStages = new QStackedWidget(this);
    FStages->addWidget(BuildStage1());
    FStages->addWidget(BuildStage2());
    FStages->addWidget(BuildStage3());
    FStages->addWidget(BuildStage4());
    FStages->addWidget(BuildStage5());
    FStages->addWidget(BuildStage6());
    column->addWidget(FStages, 1);

    auto* buttons = new QHBoxLayout;
    FHelp = Named(new QPushButton(QStringLiteral("&Help"), this), "btnHelp");
    FBack = Named(new QPushButton(QStringLiteral("< &Back"), this), "btnBack");
    FNext = Named(new QPushButton(QStringLiteral("&Next"), this), "btnNext");
    FCancel = Named(new QPushButton(QStringLiteral("Cancel"), this), "btnCancel");
    // Next is the default button, so Enter moves the wizard on.
    FNext->setDefault(true);
    buttons->addWidget(FHelp);
    buttons->addStretch(1);
    buttons->addWidget(FBack);
    buttons->addWidget(FNext);
    buttons->addWidget(FCancel);
    column->addLayout(buttons);
    connect(FHelp, &QPushButton::clicked, this, [this] { Run([this] { FModel->Help(); }); });
    connect(FBack, &QPushButton::clicked, this, [this] { Run([this] { FModel->Back(); }); });
    connect(FNext, &QPushButton::clicked, this, [this] { Run([this] { FModel->Next(); }); });
    // Cancel goes through the reject override, which refuses while the page is being converted.
    connect(FCancel, &QPushButton::clicked, this, &TfrmExport::reject);

    // The model is set up and filled before OnStageShown is set, so these two calls do not draw a
    // window that is not built yet.
    FModel->FormCreate();
    FModel->FormShow();
    // Lets the model show its state from inside a long action; repaint draws it at once.
    FModel->OnStageShown = [this] {
        Refresh();
        repaint();
    };
    // Shows the state that FormCreate and FormShow left.
    Refresh();
}

TfrmExport::~TfrmExport() = default;

QWidget* TfrmExport::BuildStage1()
{
    auto* panel = Named(new QWidget(this), "pnlStage1");
    auto* layout = new QVBoxLayout(panel);
    FGroups = NewList(panel, "cmblstGroup", {{"", 20}, {"Type", 75}, {"Description", 100}, {"", 150}});
    // Rows follow ExportGroups' order, so a row index is the group index the model uses.
    for (const TExportGroup& group : ExportGroups())
        new QTreeWidgetItem(
            FGroups, {QString(), QString::fromLatin1(group.Type), QString::fromLatin1(group.Description),
                      QString::fromLatin1(group.Description1)});
    layout->addWidget(FGroups);
    connect(FGroups, &QTreeWidget::itemSelectionChanged, this, [this] {
        // Selections made by Refresh's ShowSelectedRow are ignored. A user's selection goes
        // straight to the model, without Run's refresh.
        if (!FRefreshing) FModel->SelectGroup(SelectedRow(*FGroups));
    });
    // A double-click on a row acts like Next.
    connect(FGroups, &QTreeWidget::itemDoubleClicked, this, [this] { Run([this] { FModel->Next(); }); });
    return panel;
}

QWidget* TfrmExport::BuildStage2()
{
    auto* panel = Named(new QWidget(this), "pnlStage2");
    auto* layout = new QVBoxLayout(panel);
    // The list's rows are filled by Refresh from the model's FileTypes, which depend on the chosen
    // group.
    FFileTypes = NewList(panel, "cmblstFiletypes", {{"", 20}, {"Type", 75}, {"Description", 150}});
    layout->addWidget(FFileTypes);
    connect(FFileTypes, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (!FRefreshing) FModel->SelectFileType(SelectedRow(*FFileTypes));
    });
    connect(FFileTypes, &QTreeWidget::itemDoubleClicked, this, [this] { Run([this] { FModel->Next(); }); });
    return panel;
}

QWidget* TfrmExport::BuildStage3()
{
    auto* panel = Named(new QWidget(this), "pnlStage3");
    auto* layout = new QVBoxLayout(panel);

    FJpegBox = Named(new QGroupBox(QStringLiteral("Image Quality"), panel), "gbJPEG");
    auto* jpeg = new QGridLayout(FJpegBox);
    FQualityBar = Named(new QSlider(Qt::Horizontal, FJpegBox), "tbImageQuality");
    // The slider and the spin box share the range 0 to 100. Each one's change goes to SetQuality,
    // and Refresh sets both, which keeps them in step; FRefreshing stops that echo.
    FQualityBar->setRange(0, 100);
    FQualitySpin = Named(new QSpinBox(FJpegBox), "spinQualityPercentage");
    FQualitySpin->setRange(0, 100);
    jpeg->addWidget(FQualityBar, 0, 0, 1, 2);
    jpeg->addWidget(FQualitySpin, 0, 2);
    jpeg->addWidget(new QLabel(QStringLiteral("Best\nCompression"), FJpegBox), 1, 0, Qt::AlignLeft);
    jpeg->addWidget(new QLabel(QStringLiteral("Best\nQuality"), FJpegBox), 1, 1, Qt::AlignRight);
    connect(FQualityBar, &QSlider::valueChanged, this, [this](int value) {
        if (!FRefreshing) Run([this, value] { FModel->SetQuality(value); });
    });
    connect(FQualitySpin, &QSpinBox::valueChanged, this, [this](int value) {
        if (!FRefreshing) Run([this, value] { FModel->SetQuality(value); });
    });

    FBmpBox = Named(new QGroupBox(QStringLiteral("Depth"), panel), "gbBMP");
    auto* bmp = new QVBoxLayout(FBmpBox);
    // A button's position is its model index. The buttons share one group box, so Qt's
    // auto-exclusive radios let only one stay checked.
    const char* depths[] = {"16 bit", "24 bit", "32 bit"};
    for (int i = 0; i < 3; ++i) {
        FBmpDepth[i] = new QRadioButton(QString::fromLatin1(depths[i]), FBmpBox);
        bmp->addWidget(FBmpDepth[i]);
        connect(FBmpDepth[i], &QRadioButton::clicked, this,
                [this, i] { Run([this, i] { FModel->BmpDepthIndex = i; }); });
    }

    FPngBox = Named(new QGroupBox(panel), "gbPNG");
    auto* png = new QVBoxLayout(FPngBox);
    FPngTransparent = Named(new QCheckBox(QStringLiteral("Transparent"), FPngBox), "chkTransparent");
    png->addWidget(FPngTransparent);
    auto* interlaced = Named(new QGroupBox(QStringLiteral("Interlaced"), FPngBox), "gbInterlaced");
    auto* interlacedColumn = new QVBoxLayout(interlaced);
    const char* interlace[] = {"None", "Interlaced"};
    for (int i = 0; i < 2; ++i) {
        FPngInterlace[i] = new QRadioButton(QString::fromLatin1(interlace[i]), interlaced);
        interlacedColumn->addWidget(FPngInterlace[i]);
        connect(FPngInterlace[i], &QRadioButton::clicked, this,
                [this, i] { Run([this, i] { FModel->PngInterlaceIndex = i; }); });
    }
    png->addWidget(interlaced);

    FGifBox = Named(new QGroupBox(panel), "gbGif");
    auto* gif = new QVBoxLayout(FGifBox);
    FGifTransparent = Named(new QCheckBox(QStringLiteral("Transparent"), FGifBox), "chkGifTransparent");
    gif->addWidget(FGifTransparent);

    FIconBox = Named(new QGroupBox(panel), "gbIcon");
    auto* icon = new QVBoxLayout(FIconBox);
    auto* sizes = Named(new QGroupBox(QStringLiteral("Size"), FIconBox), "rgIconSize");
    auto* sizeColumn = new QVBoxLayout(sizes);
    const char* iconSizes[] = {"16   x   16", "24   x   24", "32   x   32", "48   x   48", "128 x   128"};
    for (int i = 0; i < 5; ++i) {
        FIconSize[i] = new QRadioButton(QString::fromLatin1(iconSizes[i]), sizes);
        sizeColumn->addWidget(FIconSize[i]);
        connect(FIconSize[i], &QRadioButton::clicked, this,
                [this, i] { Run([this, i] { FModel->IconSizeIndex = i; }); });
    }
    icon->addWidget(sizes);
    FIconTransparent = Named(new QCheckBox(QStringLiteral("&Transparent"), FIconBox), "chkIconTransparent");
    icon->addWidget(FIconTransparent);

    // Links each Transparent box to its model value, so one handler shape serves all three.
    const std::pair<QCheckBox*, TExportTransparentBox> boxes[] = {
        {FPngTransparent, etbPng}, {FGifTransparent, etbGif}, {FIconTransparent, etbIcon}};
    for (const auto& entry : boxes) {
        // A named copy, not a structured binding: clang 14 cannot capture those.
        const TExportTransparentBox which = entry.second;
        connect(entry.first, &QCheckBox::clicked, this, [this, which](bool checked) {
            Run([this, which, checked] { FModel->PressTransparentBox(which, checked); });
        });
    }

    for (QGroupBox* box : {FJpegBox, FBmpBox, FPngBox, FGifBox, FIconBox}) layout->addWidget(box);
    layout->addStretch(1);
    return panel;
}

QWidget* TfrmExport::BuildStage4()
{
    auto* panel = Named(new QWidget(this), "pnlStage4");
    auto* layout = new QVBoxLayout(panel);
    auto* box = Named(new QGroupBox(QStringLiteral("Resize Settings"), panel), "gbResizeSettings");
    auto* grid = new QGridLayout(box);
    // The index of a button is its TExportResize value; Refresh relies on this when it checks
    // FResize[m.Resize].
    const std::pair<const char*, const char*> radios[] = {
        {"rbOriginalSize", "Original Size (Default)"},
        {"rbPredefinedSize", "&Predefined Width    X    Height"},
        {"rbCustomeSize", "&Custom Width    X    Height"},
        {"rbPercentageSize", "P&ercentage of orginal Width    X    Height"},
        {"rbDpi", "&Dpi"}};
    // The group keeps the five radios exclusive even though they share a grid with the size
    // controls.
    auto* group = new QButtonGroup(box);
    for (int i = 0; i < 5; ++i) {
        FResize[i] = Named(new QRadioButton(QString::fromLatin1(radios[i].second), box), radios[i].first);
        group->addButton(FResize[i]);
        grid->addWidget(FResize[i], i, 0);
        connect(FResize[i], &QRadioButton::clicked, this,
                [this, i] { Run([this, i] { FModel->SetResize(static_cast<TExportResize>(i)); }); });
    }
    FPredefined = Named(new QComboBox(box), "cmbPredefinedSize");
    for (const TPredefinedExportSize& size : PredefinedExportSizes())
        FPredefined->addItem(QString::fromLatin1(size.Caption));
    // currentIndexChanged also fires on Refresh's setCurrentIndex, which is why FRefreshing is
    // checked before Run.
    connect(FPredefined, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!FRefreshing) Run([this, index] { FModel->PredefinedIndex = index; });
    });
    grid->addWidget(FPredefined, 1, 1, 1, 2);

    // Every size box starts at 0; only the maximum differs: 8000 pixels for the custom size, 800
    // percent and 1200 dpi.
    const auto spin = [box](const char* name, int maximum) {
        auto* s = Named(new QSpinBox(box), name);
        s->setRange(0, maximum);
        return s;
    };
    FCustomWidth = spin("spinCustomeWidth", 8000);
    FCustomHeight = spin("spinCustomeHeight", 8000);
    FPercentage = spin("spinPercentageSize", 800);
    FDpi = spin("spinDpi", 1200);
    grid->addWidget(FCustomWidth, 2, 1);
    grid->addWidget(FCustomHeight, 2, 2);
    grid->addWidget(FPercentage, 3, 1);
    grid->addWidget(FDpi, 4, 1);
    connect(FCustomWidth, &QSpinBox::valueChanged, this, [this](int value) {
        if (!FRefreshing) Run([this, value] { FModel->SetCustomWidth(value); });
    });
    connect(FCustomHeight, &QSpinBox::valueChanged, this, [this](int value) {
        if (!FRefreshing) Run([this, value] { FModel->SetCustomHeight(value); });
    });
    connect(FPercentage, &QSpinBox::valueChanged, this, [this](int value) {
        if (!FRefreshing) Run([this, value] { FModel->Percentage = value; });
    });
    connect(FDpi, &QSpinBox::valueChanged, this, [this](int value) {
        if (!FRefreshing) Run([this, value] { FModel->Dpi = value; });
    });
    layout->addWidget(box);
    layout->addStretch(1);
    return panel;
}

QWidget* TfrmExport::BuildStage5()
{
    auto* panel = Named(new QWidget(this), "pnlStage5");
    auto* layout = new QVBoxLayout(panel);
    auto* box = Named(new QGroupBox(QStringLiteral("Destination"), panel), "gbDestination");
    auto* grid = new QGridLayout(box);
    FLocation = Named(new QLineEdit(box), "txtFileLocation");
    FLocation->setReadOnly(true);
    auto* browse = Named(new QPushButton(QStringLiteral("&Browse"), box), "btnBrowseFolder");
    FOriginalLocation = Named(new QCheckBox(QStringLiteral("&Default Location"), box), "chkOriginalLocation");
    FSavedLocation = Named(new QCheckBox(QStringLiteral("&Saved Location"), box), "chkSavedLocation");
    FFileName = Named(new QLineEdit(box), "txtFileName");
    FOriginalFileName =
        Named(new QCheckBox(QStringLiteral("&Original File Name"), box), "chkOriginalFileName");
    grid->addWidget(FLocation, 0, 0);
    grid->addWidget(browse, 0, 1);
    grid->addWidget(FOriginalLocation, 1, 0);
    grid->addWidget(FSavedLocation, 2, 0);
    grid->addWidget(FFileName, 3, 0);
    grid->addWidget(FOriginalFileName, 4, 0);
    // The filter keeps characters that a file name cannot hold out of the name box.
    FFileName->installEventFilter(this);
    connect(browse, &QPushButton::clicked, this, [this] { Run([this] { FModel->BrowseFolder(); }); });
    // The box is read-only, so its text changes only by code. When Refresh changes it, FRefreshing
    // keeps the change from going back to the model.
    connect(FLocation, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!FRefreshing) Run([this, text] { FModel->EditFileLocation(ToStd(text)); });
    });
    // textEdited fires only for typing, so Refresh's setText does not send the name back to the
    // model.
    connect(FFileName, &QLineEdit::textEdited, this,
            [this](const QString& text) { Run([this, text] { FModel->EditFileName(ToStd(text)); }); });
    connect(FOriginalLocation, &QCheckBox::clicked, this,
            [this](bool checked) { Run([this, checked] { FModel->TickOriginalLocation(checked); }); });
    connect(FOriginalFileName, &QCheckBox::clicked, this,
            [this](bool checked) { Run([this, checked] { FModel->TickOriginalFileName(checked); }); });
    connect(FSavedLocation, &QCheckBox::clicked, this,
            [this](bool checked) { Run([this, checked] { FModel->TickSavedLocation(checked); }); });
    layout->addWidget(box);
    layout->addStretch(1);
    return panel;
}

QWidget* TfrmExport::BuildStage6()
{
    auto* panel = Named(new QWidget(this), "pnlStage6");
    auto* layout = new QVBoxLayout(panel);
    layout->addWidget(Named(new QLabel(QStringLiteral("Current image process:"), panel), "lblImageProgress"));
    // The bar's 0 to 100 range matches the model's Progress, which Refresh shows; ShowExportWizard
    // also hands this bar to the services.
    FProgress = Named(new QProgressBar(panel), "pbConvertion");
    FProgress->setRange(0, 100);
    FProgress->setValue(0);
    layout->addWidget(FProgress);
    layout->addStretch(1);
    return panel;
}

template <class Action>
void TfrmExport::Run(Action action)
{
    // FRunning turns away a second action, such as a click handled while a long action repaints
    // the window, until the first one has finished.
    if (FRefreshing || FRunning) return;
    // Both requests are cleared first, so only what this action asks for is acted on.
    FModel->FocusRequest.clear();
    FModel->CloseRequested = false;
    FRunning = true;
    try {
        action();
    } catch (const std::exception& error) {
        // A failing action is only logged; Refresh still shows the model's state.
        qWarning("Export wizard: %s", error.what());
    }
    FRunning = false;
    Refresh();
    if (!FModel->FocusRequest.empty())
        if (auto* widget = findChild<QWidget*>(ToQString(FModel->FocusRequest))) widget->setFocus();
    // Accept comes last, after the controls have shown the final state.
    if (FModel->CloseRequested) accept();
}

void TfrmExport::Refresh()
{
    const TExportModel& m = *FModel;
    FRefreshing = true;
    setWindowTitle(ToQString(m.Caption));
    FTitle->setText(ToQString(m.Title));
    FContent->setText(ToQString(m.Subtitle));
    QWidget* shownStage = nullptr;
    // Stages 1 to 6 map to stack indexes 0 to 5; a stage below 1 leaves the stack as it is.
    if (m.ExportStage >= 1) {
        QWidget* panel = FStages->widget(m.ExportStage - 1);
        // shownStage is set only when the stage changes, so the focus jumps to a stage's first
        // control once, not on every refresh.
        if (FStages->currentWidget() != panel) {
            FStages->setCurrentWidget(panel);
            shownStage = panel;
        }
    }
    FBack->setEnabled(m.BackEnabled);
    FNext->setEnabled(m.NextEnabled);
    FNext->setText(ToQString(m.NextCaption));
    FCancel->setEnabled(m.CancelEnabled);

    // Stages 1 and 2.
    ShowSelectedRow(*FGroups, m.GroupIndex);
    // The list is rebuilt when the number of types, or the first type's description, differs from
    // the model's. For example, a group with the same count but a different first type still gets
    // a new list.
    if (FFileTypes->topLevelItemCount() != static_cast<int>(m.FileTypes.size()) ||
        (FFileTypes->topLevelItemCount() > 0 &&
         FFileTypes->topLevelItem(0)->text(2) != QString::fromLatin1(m.FileTypes[0].Description))) {
        FFileTypes->clear();
        for (const TExportFileType& type : m.FileTypes)
            new QTreeWidgetItem(FFileTypes, {QString(), QString::fromLatin1(type.Type),
                                             QString::fromLatin1(type.Description)});
    }
    ShowSelectedRow(*FFileTypes, m.FileTypeIndex);

    // Stage 3: only the box of the chosen type.
    FJpegBox->setVisible(m.OptionBox == "JPEG");
    FBmpBox->setVisible(m.OptionBox == "BMP");
    FPngBox->setVisible(m.OptionBox == "PNG");
    FGifBox->setVisible(m.OptionBox == "GIF");
    FIconBox->setVisible(m.OptionBox == "ICO");
    FQualityBar->setValue(m.Quality);
    FQualitySpin->setValue(m.Quality);
    for (int i = 0; i < 3; ++i) FBmpDepth[i]->setChecked(i == m.BmpDepthIndex);
    for (int i = 0; i < 2; ++i) FPngInterlace[i]->setChecked(i == m.PngInterlaceIndex);
    for (int i = 0; i < 5; ++i) FIconSize[i]->setChecked(i == m.IconSizeIndex);
    FPngTransparent->setChecked(m.PngTransparent);
    FGifTransparent->setChecked(m.GifTransparent);
    FIconTransparent->setChecked(m.IconTransparent);
    for (QCheckBox* box : {FPngTransparent, FGifTransparent, FIconTransparent})
        box->setEnabled(m.TransparentBoxesEnabled);

    // Stage 4.
    FResize[m.Resize]->setChecked(true);
    FResize[erOriginal]->setText(ToQString(m.OriginalSizeCaption));
    FPredefined->setCurrentIndex(m.PredefinedIndex);
    FPredefined->setEnabled(m.PredefinedEnabled);
    FCustomWidth->setValue(m.CustomWidth);
    FCustomHeight->setValue(m.CustomHeight);
    FCustomWidth->setEnabled(m.CustomEnabled);
    FCustomHeight->setEnabled(m.CustomEnabled);
    FPercentage->setValue(m.Percentage);
    FPercentage->setEnabled(m.PercentageEnabled);
    FDpi->setValue(m.Dpi);
    FDpi->setEnabled(m.DpiEnabled);

    // Stage 5.
    if (FLocation->text() != ToQString(m.FileLocation)) FLocation->setText(ToQString(m.FileLocation));
    FLocation->setToolTip(ToQString(m.FileLocationHint));
    if (FFileName->text() != ToQString(m.FileName)) FFileName->setText(ToQString(m.FileName));
    FOriginalLocation->setChecked(m.OriginalLocation);
    FOriginalFileName->setChecked(m.OriginalFileName);
    FSavedLocation->setChecked(m.SavedLocation);

    FProgress->setValue(m.Progress);
    // Only now are the stage's own controls shown (the options of the chosen type): the first of them takes
    // the keys.
    if (shownStage != nullptr) FocusFirstControl(*shownStage);
    FRefreshing = false;
}

void TfrmExport::reject()
{
    // Refused while the page is being converted: the export still uses this window.
    if (!FModel->CanClose()) return;
    QDialog::reject();
}

void TfrmExport::closeEvent(QCloseEvent* event)
{
    // Once accept has set the result, the window may close even if the model would refuse.
    if (!FModel->CanClose() && result() != QDialog::Accepted) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

bool TfrmExport::eventFilter(QObject* watched, QEvent* event)
{
    // Characters a file name cannot hold never reach the name box.
    if (watched == FFileName && event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        // Control characters below 32, such as Backspace and Enter, pass. If any character in the
        // text is refused, the whole key is swallowed.
        for (const QChar c : text)
            if (c.unicode() >= 32 && FileNameKeyFilter(c.unicode()) == 0) return true;
    }
    return QDialog::eventFilter(watched, event);
}

void ShowExportWizard(QWidget* parent, TEditorContext context, int mode)
{
    // The services live on this stack frame, so they last as long as exec runs.
    TQtExportServices services;
    services.Document = &context.FDocument;
    TfrmExport wizard(context, services, mode, parent);
    // The bar is only known once the wizard's sixth stage exists, so SetProgress does nothing
    // until this line.
    services.Bar = wizard.ProgressBar();
    wizard.exec();
}

namespace {

// The wizard opens over whichever window of the program the user is working in.
template <int Mode>
void OpenExportWizard(TEditorContext& ctx)
{
    // Mode is a template argument, so each table entry gets its own plain function with no
    // capture.
    ShowExportWizard(QApplication::activeWindow(), ctx, Mode);
}

using P = TActionPlace;
// Each entry links a command to its caption, its place and its routine. The wizard entries differ
// only in the mode they open it with, and the NothingRoutine entries run nothing.
constexpr TMainActionSpec kExportActions[] = {
    {cmd::AdvPreviewMainMenuItem6, "Export...", "", P::AppMenu, true, "", NothingRoutine},
    {cmd::mnuExportFullColorLogo, "For Print Use...", "", P::AppExportMenu, true, "",
     OpenExportWizard<kExportModeFullColor>},
    {cmd::mnuExportForOnlineUse, "For Online Use...", "", P::AppExportMenu, true, "",
     OpenExportWizard<kExportModeWeb>},
    {cmd::mnuExportGreyScale, "Export a Greyscale Logo", "", P::AppExportMenu, true, "",
     OpenExportWizard<kExportModeGreyscale>},
    {cmd::mnuExportBlackWhite, "Export a Black and White Logo", "", P::Shortcut, true, "", NothingRoutine},
    {frames::AdvShapeButton6, "Export Logo for Easy Use", "", P::QuickBar, true, "",
     OpenExportWizard<kExportModeQuick>},
};

}  // namespace

TActionSpecs ExportActionSpecs()
{
    return kExportActions;
}
