#pragma once
// The Edit Layer dialog: one edit with the layer's name and an "Edit" button. An empty name is refused with a
// message and the dialog stays; Enter in the edit does what "Edit" does, but only for a name.

#include <QDialog>
#include <optional>
#include <string>
#include <string_view>

class QLineEdit;
class QPushButton;
class TEditorServices;

namespace layer1 {
inline constexpr std::string_view txtlayer1 = "txtlayer1";
inline constexpr std::string_view btnEdit1 = "btnEdit1";
inline constexpr char kEmptyNameText[] = "Please Enter a Layer Name";
}  // namespace layer1

class TfrmLayer1 : public QDialog {
    Q_OBJECT
public:
    // The edit starts with name; messages go through services.
    TfrmLayer1(TEditorServices& services, const std::string& name, QWidget* parent = nullptr);

    std::string LayerName() const;

    void btnEdit1Click();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    TEditorServices& FServices;
    QLineEdit* FEdit;
    QPushButton* FEditButton;
};

// Shows the dialog modally: the name the user gave, or nothing when the dialog was closed.
std::optional<std::string> RunEditLayerDialog(TEditorServices& services, const std::string& name,
                                              QWidget* parent);
