#pragma once
// The wait window: "Please Wait ..." over a bar that the export and send commands move on while they work.
// It is made with the main window, shown and hidden by its users, and goes first at the program's end. While
// it exists, frmpro is it.

#include <QDialog>

class QLabel;
class QProgressBar;

class Tfrmpro : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmpro(QWidget* parent = nullptr);
    ~Tfrmpro() override;

    QProgressBar& Bar() const { return *FBar; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* FLabel = nullptr;
    QProgressBar* FBar = nullptr;
};

extern Tfrmpro* frmpro;
