#include "editor/dialogs/unitProgress.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QScreen>
#include <algorithm>
#include <exception>

#include "imaging/dtpRasterFormats.h"
#include "platform/Bitmap32.h"

namespace {

constexpr int kClientWidth = 456;
constexpr int kClientHeight = 280;
constexpr QRect kShapeRect(0, 0, 454, 277);
constexpr QRect kPictureRect(1, 1, 451, 274);
constexpr QRect kBarRect(34, 207, 275, 21);

// The colour of a bar's fill at its position: three levels, changing at 70 % and 90 %.
QString LevelSheet(int position)
{
    const char* fill = position >= 90 ? "#d9381e" : position >= 70 ? "#e8a317" : "#3aa655";
    return QStringLiteral(
               "QProgressBar { border: 1px solid black; background: white; text-align: center; }"
               "QProgressBar::chunk { background: %1; }")
        .arg(QLatin1String(fill));
}

// A JPEG whose end marker is missing was cut short. The picture formats show what such a file holds above
// grey, as a damaged picture in a document should; a splash keeps its own picture instead.
bool IsCutShortJpeg(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) return false;
    if (!file.read(3).startsWith(QByteArray("\xFF\xD8\xFF", 3))) return false;
    const qint64 tail = std::min<qint64>(file.size(), 1024);
    file.seek(file.size() - tail);
    QByteArray end = file.read(tail);
    // Writers may pad a file after its end.
    while (end.endsWith('\0')) end.chop(1);
    return !end.endsWith(QByteArray("\xFF\xD9", 2));
}

// "Splash.JPG" through the program's picture formats, or nothing when the file is missing, too large, cut
// short or not a picture they read.
QImage FilePicture(const std::string& fileName)
{
    const QFileInfo file(QString::fromStdString(fileName));
    if (!file.isFile() || file.size() > kMaxSplashFileBytes) return {};
    if (IsCutShortJpeg(file.filePath())) {
        qWarning("splash picture %s: the JPEG is cut short", fileName.c_str());
        return {};
    }
    try {
        TBitmap32 bitmap;
        TdtpImageFiler filer;
        filer.SetFileName(fileName);
        // Decoded no larger than needed: a JPEG twice the picture's size or more is read at a half, a quarter
        // or an eighth.
        filer.MaxWidth = kPictureRect.width();
        filer.MaxHeight = kPictureRect.height();
        filer.Load(&bitmap);
        if (bitmap.Width() <= 0 || bitmap.Height() <= 0) return {};
        return QImage(reinterpret_cast<const uchar*>(bitmap.Bits()), bitmap.Width(), bitmap.Height(),
                      bitmap.Width() * 4, QImage::Format_RGB32)
            .copy();
    } catch (const std::exception& error) {
        qWarning("splash picture %s: %s", fileName.c_str(), error.what());
        return {};
    }
}

}  // namespace

void StyleLevelBar(QProgressBar& bar)
{
    bar.setRange(0, 100);
    bar.setValue(0);
    bar.setTextVisible(false);
    bar.setStyleSheet(LevelSheet(0));
    QObject::connect(&bar, &QProgressBar::valueChanged, &bar,
                     [&bar](int position) { bar.setStyleSheet(LevelSheet(position)); });
}

TfrmProgress::TfrmProgress(const std::string& programFolder, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmProgress"));
    setFixedSize(kClientWidth, kClientHeight);

    FShape = new QFrame(this);
    FShape->setObjectName(QStringLiteral("shSplash"));
    FShape->setGeometry(kShapeRect);
    FShape->setStyleSheet(QStringLiteral("QFrame#shSplash { border: 1px solid black; background: white; }"));

    FPicture = new QLabel(this);
    FPicture->setObjectName(QStringLiteral("imgSplash"));
    FPicture->setGeometry(kPictureRect);
    FPicture->setAlignment(Qt::AlignCenter);
    FPicture->setScaledContents(true);

    FBar = new QProgressBar(this);
    FBar->setObjectName(QStringLiteral("pbarLoad"));
    FBar->setGeometry(kBarRect);
    StyleLevelBar(*FBar);

    FormCreate(programFolder);
    if (const QScreen* screen = QApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

void TfrmProgress::FormCreate(const std::string& programFolder)
{
    const QImage picture = FilePicture(programFolder + kSplashFileName);
    FPicture->setPixmap(QPixmap::fromImage(picture.isNull() ? BuiltInPicture() : picture));
}

QImage TfrmProgress::BuiltInPicture()
{
    return QImage(QStringLiteral(":/splash/Splash.jpg"));
}

void TfrmProgress::ShowAtOnce()
{
    show();
    raise();
    repaint();
}

void TfrmProgress::Advance(int step)
{
    FBar->setValue(std::clamp(FBar->value() + step, 0, 100));
    FBar->repaint();
}
