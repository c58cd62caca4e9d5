#include "platform/ApplicationLook.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QProxyStyle>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QToolButton>
#include <QWheelEvent>
#include <QWidget>
#include <algorithm>

namespace {

// The desktop's own style (Fusion where the desktop names none), with a frame inside a push button that has
// the keys' focus. Fusion outlines a focused button as it outlines the default one, so the default button
// (Ok, Next) looked the same whether the keys were on it or on another control, and a person who tabbed away
// could not tell where they went.
class TApplicationStyle : public QProxyStyle {
public:
    // With no base given, the proxy wraps a new instance of the style Qt chose for this desktop.
    TApplicationStyle() = default;

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        QProxyStyle::drawControl(element, option, painter, widget);
        if (element != CE_PushButton) return;
        const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
        if (button == nullptr || (button->features & QStyleOptionButton::Flat) != 0) return;
        if ((option->state & State_HasFocus) == 0 || (option->state & State_KeyboardFocusChange) == 0) return;
        DrawFocusFrame(*option, *painter);
    }

    // A list, table or canvas with the keys' focus and nothing current in it (an empty list, the page) looked
    // as it does without the focus: its frame takes the selection's colour, as a text box's does.
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        if (element != PE_Frame || qobject_cast<const QAbstractScrollArea*>(widget) == nullptr) return;
        if ((option->state & State_HasFocus) == 0 || (option->state & State_KeyboardFocusChange) == 0) return;
        const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
        const int width = frame != nullptr ? std::max(1, frame->lineWidth) : 1;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(option->palette.color(QPalette::Active, QPalette::Highlight), 1));
        for (int ring = 0; ring < width; ++ring)
            painter->drawRect(option->rect.adjusted(ring, ring, -ring - 1, -ring - 1));
        painter->restore();
    }

private:
    // A ring in the selection's colour just inside the button's own outline, clear of its caption.
    static void DrawFocusFrame(const QStyleOption& option, QPainter& painter)
    {
        constexpr int kInset = 3;
        const QRect ring = option.rect.adjusted(kInset, kInset, -kInset - 1, -kInset - 1);
        if (ring.width() < 4 || ring.height() < 4) return;
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(option.palette.color(QPalette::Active, QPalette::Highlight), 1));
        painter.drawRect(ring);
        painter.restore();
    }
};

// Qt shows the keys' focus in a window only after Tab has moved it there, and forgets that whenever the
// window is shown again: a dialog opened by a key, or a wizard step reached by Enter, showed no focus until
// the first Tab. Here the focus shows whenever it moves while the keys are in use, that is when the last key
// or button press was a key; a person who works with the mouse sees no focus frames, as before.
class TKeyboardFocusShower : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
            case QEvent::KeyPress:
                FKeysInUse = true;
                break;
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
            case QEvent::TouchBegin:
            case QEvent::TabletPress:
                FKeysInUse = false;
                break;
            case QEvent::FocusIn:
                // QWindow objects receive focus events too.
                if (FKeysInUse && watched->isWidgetType() &&
                    static_cast<QFocusEvent*>(event)->reason() != Qt::MouseFocusReason) {
                    auto* control = static_cast<QWidget*>(watched);
                    control->window()->setAttribute(Qt::WA_KeyboardFocusChange);
                    BringIntoSight(*control);
                }
                break;
            default:
                break;
        }
        return false;
    }

private:
    // A control the keys reach in a scrolled column (a dock, the ribbon's row) is scrolled into sight; Qt
    // does that only when the keys move inside the column, not when they come into it.
    static void BringIntoSight(QWidget& control)
    {
        for (QWidget* parent = control.parentWidget(); parent != nullptr && !parent->isWindow();
             parent = parent->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(parent);
                area != nullptr && area->widget() != nullptr && area->widget()->isAncestorOf(&control))
                area->ensureWidgetVisible(&control, 2, 2);
    }

    bool FKeysInUse = false;
};

// A combo box, slider, dial or spin box takes the wheel only while it has the keys' focus. Otherwise the
// wheel goes on to the scroll area around it: a person scrolling a dock or a panel whose controls pass under
// the pointer would change each of them in turn (the font of the selected text, an effect's strength) and
// never see it happen. Such a control no longer takes the focus from the wheel either, or the first notch
// would give it the focus that lets the next ones change it.
class TWheelToScrollArea : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!watched->isWidgetType()) return false;
        auto* control = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Polish) {
            if (control->focusPolicy() == Qt::WheelFocus && TakesWheelOnlyWithFocus(*control))
                control->setFocusPolicy(Qt::StrongFocus);
            return false;
        }
        if (event->type() != QEvent::Wheel) return false;
        if (!TakesWheelOnlyWithFocus(*control) || control->hasFocus()) return false;
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (QAbstractScrollArea* area = EnclosingScrollArea(*control)) {
            QWidget* viewport = area->viewport();
            QWheelEvent passed(viewport->mapFromGlobal(wheel->globalPosition()), wheel->globalPosition(),
                               wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(), wheel->modifiers(),
                               wheel->phase(), wheel->inverted(), wheel->source());
            QApplication::sendEvent(viewport, &passed);
            return true;
        }
        // Nothing scrolls here: the wheel goes up to the control's parents as if the control were not there.
        wheel->ignore();
        return true;
    }

private:
    static bool TakesWheelOnlyWithFocus(const QWidget& widget)
    {
        // A scroll bar is a slider too, and scrolls under the pointer as everywhere else.
        if (qobject_cast<const QScrollBar*>(&widget) != nullptr) return false;
        return qobject_cast<const QComboBox*>(&widget) != nullptr ||
               qobject_cast<const QAbstractSlider*>(&widget) != nullptr ||
               qobject_cast<const QAbstractSpinBox*>(&widget) != nullptr;
    }

    static QAbstractScrollArea* EnclosingScrollArea(const QWidget& widget)
    {
        for (QWidget* parent = widget.parentWidget(); parent != nullptr && !parent->isWindow();
             parent = parent->parentWidget())
            if (auto* area = qobject_cast<QAbstractScrollArea*>(parent)) return area;
        return nullptr;
    }
};

// A button that drops a menu down opens it from the keys as a person expects of a drop-down: Space (which Qt
// handles), and Enter and Down, which Qt leaves to the window, where they did nothing. Once open, the arrows
// and Enter choose in the menu as usual.
class TDropDownKeys : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress) return false;
        auto* button = qobject_cast<QToolButton*>(watched);
        if (button == nullptr || !HasMenu(*button) || !button->isEnabled()) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        const bool opens =
            (key->key() == Qt::Key_Down && (modifiers == Qt::NoModifier || modifiers == Qt::AltModifier)) ||
            ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && modifiers == Qt::NoModifier &&
             button->popupMode() == QToolButton::InstantPopup);
        if (!opens) return false;
        button->showMenu();
        return true;
    }

private:
    static bool HasMenu(const QToolButton& button)
    {
        return button.menu() != nullptr ||
               (button.defaultAction() != nullptr && button.defaultAction()->menu() != nullptr);
    }
};

}  // namespace

void SetUpApplicationLook()
{
    QApplication::setStyle(new TApplicationStyle);
    qApp->installEventFilter(new TKeyboardFocusShower(qApp));
    qApp->installEventFilter(new TWheelToScrollArea(qApp));
    qApp->installEventFilter(new TDropDownKeys(qApp));
}
