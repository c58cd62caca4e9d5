// A memo being edited in place, shown in a real window and photographed from the screen, for a person to
// look at: the text, a hatched selection on the second line and the caret after it.
// Usage (on an X display, e.g. under xvfb-run): text_edit_shot <picture.png>

#include <QApplication>
#include <QMainWindow>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/dtpPage.h"
#include "engine/shapes/dtpMemoShape.h"
#include "engine/widgets/DocumentFrame.h"
#include "engine/widgets/DocumentView.h"

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: text_edit_shot <picture.png>\n");
        return 2;
    }
    QApplication application(argc, argv);
    InitializeUnits();
    // The pop-up would wait for a person; here it takes the text as it is.
    TDocumentView::SetTextPopup([](QWidget*, const QString&, QString&, bool) { return true; });
    TdtpDocument document;
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Text edit"));
    auto* frame = new TDocumentFrame(document);
    window.setCentralWidget(frame);
    window.resize(900, 600);
    window.move(0, 0);
    window.show();

    auto shape = std::make_unique<TdtpMemoShape>();
    TdtpMemoShape* memo = shape.get();
    document.CurrentPage()->AddShape(std::move(shape));
    memo->SetDocBounds(5, 5, 120, 40);
    memo->SetFontHeight(10);
    memo->SetFontColor(RGB(0x20, 0x30, 0x90));
    memo->SetText(u"Sigilcraft memo\r\nΩλ 日本語 edited\r\nin place");
    QApplication::processEvents();
    document.SetZoomPercent(200);
    frame->View()->setFocus();
    document.BeginShapeEdit(memo);
    // Select "日本語" on the second line with Shift+Right, then leave the caret blinking after it.
    TdtpLineEdit* editor = memo->LineEditor();
    editor->CaretPos = 20;
    for (int i = 0; i < 3; ++i) document.KeyDown(39, 1);

    QTimer::singleShot(1000, [&] {
        QScreen* screen = QGuiApplication::primaryScreen();
        const QPixmap picture = screen->grabWindow(0);
        const bool saved = picture.save(QString::fromLocal8Bit(argv[1]));
        QApplication::exit(saved ? 0 : 1);
    });
    return QApplication::exec();
}
