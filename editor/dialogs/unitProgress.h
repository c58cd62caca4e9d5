#pragma once
// The start splash: a borderless picture in the middle of the screen, with a bar that the main window's
// start-up moves on. The picture is the program's own unless the program's folder holds a readable
// "Splash.JPG", which then fills the picture's place whatever its size.

#include <QWidget>
#include <string>

class QFrame;
class QLabel;
class QProgressBar;

inline constexpr const char* kSplashFileName = "Splash.JPG";
// A file larger than this is no splash picture; the built-in one shows instead.
inline constexpr qint64 kMaxSplashFileBytes = 16 * 1024 * 1024;

// A bar as the program's wait windows show it: 0 to 100, a black border, filled smoothly, green up to 70 %,
// amber up to 90 % and red beyond.
void StyleLevelBar(QProgressBar& bar);

class TfrmProgress : public QWidget {
    Q_OBJECT
public:
    // programFolder, ending with the path separator, is where "Splash.JPG" may lie.
    explicit TfrmProgress(const std::string& programFolder, QWidget* parent = nullptr);

    // Shows the splash and paints it before the caller goes on with its long work.
    void ShowAtOnce();
    // Moves the bar on by step, stopping at 100.
    void Advance(int step);

    // The picture the splash was built with, before it is stretched to its place.
    static QImage BuiltInPicture();

private:
    void FormCreate(const std::string& programFolder);

    QFrame* FShape = nullptr;
    QLabel* FPicture = nullptr;
    QProgressBar* FBar = nullptr;
};
