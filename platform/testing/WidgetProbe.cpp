// Native widgets of windows as the user sees them (WidgetProbe.h).
#include "platform/testing/WidgetProbe.h"

#include "platform/wnd/WndInternal.h"

#include <QApplication>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>

// The class gets only the default window procedure; what makes it native is the factory, which
// builds a QLineEdit or QPushButton under the parent for each window of the class. The result is
// what SetClassWidgetFactory reports; an unknown kind returns false after the class is registered.
bool RegisterNativeWidgetClass(LPCSTR className, NativeWidget kind)
{
    WNDCLASS wc{};
    wc.lpfnWndProc = ::DefWindowProc;
    wc.lpszClassName = className;
    RegisterClass(&wc);
    switch (kind) {
    case NativeWidget::Edit:
        return wnd::SetClassWidgetFactory(className, [](HWND, const CREATESTRUCT&, QWidget* parent) {
            return new QLineEdit(parent);
        });
    case NativeWidget::PushButton:
        return wnd::SetClassWidgetFactory(className, [](HWND, const CREATESTRUCT&, QWidget* parent) {
            return new QPushButton(parent);
        });
    }
    return false;
}

namespace {

// The first sub-window in the application's widget list whose title matches exactly, or null; with
// two of the same title, that list's order decides.
QMdiSubWindow* SubWindowTitled(LPCSTR title)
{
    for (QWidget* w : QApplication::allWidgets())
        if (auto* candidate = qobject_cast<QMdiSubWindow*>(w); candidate && candidate->windowTitle() == title)
            return candidate;
    return nullptr;
}

// sendEvent delivers each event directly, so the click is handled before this returns; press and
// release both carry the left button so the widget sees a whole click.
void ClickAt(QWidget* target, const QPoint& at)
{
    const QPoint global = target->mapToGlobal(at);
    // The pointer comes there first: a caption button is pressed where it hovers.
    QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(global), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(global), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), QPointF(global), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

} // namespace

// Closes the sub-window directly instead of clicking a caption button, so no visible caption is
// needed; false only when no sub-window has the title.
bool PressMdiCloseBox(LPCSTR title)
{
    QMdiSubWindow* sub = SubWindowTitled(title);
    if (!sub)
        return false;
    sub->close();
    return true;
}

// Finds where the style draws the button from a title-bar option filled from the sub-window, then
// clicks its centre; a sub-window with no child widget, or a button for which the style gives no
// valid rectangle, gives false with nothing clicked.
bool ClickMdiCaptionButton(LPCSTR title, MdiCaptionButton button)
{
    QMdiSubWindow* sub = SubWindowTitled(title);
    if (!sub || !sub->widget())
        return false;
    // The caption as the sub-window's style lays it out.
    QStyleOptionTitleBar option;
    option.initFrom(sub);
    // The caption's height is the style's title-bar metric for this sub-window.
    option.rect = QRect(0, 0, sub->width(), sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, sub));
    option.titleBarFlags = sub->windowFlags();
    option.titleBarState = (int)sub->windowState();
    option.subControls = QStyle::SC_All;
    // Any value other than Close or Maximize picks the minimize button.
    const QStyle::SubControl control = button == MdiCaptionButton::Close      ? QStyle::SC_TitleBarCloseButton
                                       : button == MdiCaptionButton::Maximize ? QStyle::SC_TitleBarMaxButton
                                                                               : QStyle::SC_TitleBarMinButton;
    const QRect rect = sub->style()->subControlRect(QStyle::CC_TitleBar, &option, control, sub);
    if (!rect.isValid())
        return false;
    ClickAt(sub, rect.center());
    return true;
}

// The point is a third of the width across and half the child widget's top offset down, at least
// row 1; e.g. a 300-wide sub-window whose widget starts at y = 24 is clicked at (100, 12).
bool ClickMdiTitleBar(LPCSTR title)
{
    QMdiSubWindow* sub = SubWindowTitled(title);
    if (!sub || !sub->widget())
        return false;
    // The caption lies above the child's widget; a third of the way in misses its buttons.
    ClickAt(sub, QPoint(sub->width() / 3, std::max(1, sub->widget()->geometry().top() / 2)));
    return true;
}

// The state lives on the heap, owned by the probe; the click counter's lambda holds its raw
// pointer, and the QPointer turns null once the widget is deleted.
struct WidgetProbe::State {
    QPointer<QWidget> widget;
    int clicks = 0;
    QMetaObject::Connection clicked;
};

// Only a push button gets a click counter; for any other widget, or none, the connection stays
// empty.
WidgetProbe::WidgetProbe(HWND hwnd) : m_state(new State)
{
    m_state->widget = wnd::WidgetOf(hwnd);
    if (auto* button = qobject_cast<QPushButton*>(m_state->widget.data()))
        m_state->clicked = QObject::connect(button, &QPushButton::clicked, [s = m_state.get()] { ++s->clicks; });
}

// Disconnecting before the state is freed stops a button that outlives the probe from counting
// into freed memory.
WidgetProbe::~WidgetProbe() { QObject::disconnect(m_state->clicked); }

bool WidgetProbe::Is(NativeWidget kind) const
{
    switch (kind) {
    case NativeWidget::Edit:
        return qobject_cast<QLineEdit*>(m_state->widget.data()) != nullptr;
    case NativeWidget::PushButton:
        return qobject_cast<QPushButton*>(m_state->widget.data()) != nullptr;
    }
    return false;
}

// Empty when the widget is gone or is not a line edit; the text is passed through UTF-8.
CString WidgetProbe::EditText() const
{
    auto* line = qobject_cast<QLineEdit*>(m_state->widget.data());
    return line ? CString(line->text().toUtf8().constData()) : CString();
}

int WidgetProbe::Clicks() const { return m_state->clicks; }

// Checking the pointer first matters: a deleted widget's null would otherwise equal a null focus
// widget and report focus.
bool WidgetProbe::HasToolkitFocus() const
{
    return m_state->widget && QApplication::focusWidget() == m_state->widget.data();
}

// The mouse reason gives the focus change the cause a click would.
void WidgetProbe::FocusFromToolkit()
{
    if (m_state->widget)
        m_state->widget->setFocus(Qt::MouseFocusReason);
}

namespace {

// findChild searches all descendants and returns the first scroll bar found, so a widget with
// several bars is probed through that one only.
QScrollBar* BarOf(QWidget* widget) { return widget ? widget->findChild<QScrollBar*>() : nullptr; }

} // namespace

bool WidgetProbe::HasScrollBar() const { return BarOf(m_state->widget) != nullptr; }

// triggerAction moves the value by a single or page step, as the arrows or the trough would; a
// widget without a bar is left as it is.
void WidgetProbe::ActOnScrollBar(BarAction action)
{
    QScrollBar* bar = BarOf(m_state->widget);
    if (!bar)
        return;
    switch (action) {
    case BarAction::ArrowForward:
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        break;
    case BarAction::ArrowBack:
        bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
        break;
    case BarAction::PageForward:
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        break;
    case BarAction::PageBack:
        bar->triggerAction(QAbstractSlider::SliderPageStepSub);
        break;
    }
}

// -1 stands for no scroll bar, or no widget.
int WidgetProbe::ScrollBarPos() const
{
    QScrollBar* bar = BarOf(m_state->widget);
    return bar ? bar->value() : -1;
}
