// The toolkit's common dialogs seen through plain types (CommonDialogProbe.h).
#include "platform/testing/CommonDialogProbe.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

// The header sees only this forward-declared struct; it wraps a reference to the toolkit dialog so
// that the views need no Qt types, and a view made in WhenShown lives only for the inspector's
// call.
struct CommonDialogView::Dialog {
    QDialog& qt;
};

namespace {

// static_cast does no check of its own, so this relies on the dialog having already passed the
// qobject_cast in WhenShown for the same kind.
template <class D>
D& As(CommonDialogView::Dialog& d)
{
    return static_cast<D&>(d.qt);
}

// Posted so that it runs inside the dialog's own event loop, once it is modal.
template <class D, class View>
void WhenShown(std::function<void(View&)> inspect)
{
    // A zero-delay timer fires only once control reaches an event loop; the caller goes on to show
    // the dialog modally, whose loop runs this, so by then the active modal widget is that dialog.
    QTimer::singleShot(0, [inspect] {
        D* d = qobject_cast<D*>(QApplication::activeModalWidget());
        // Another kind of dialog, or none: the test fails, and closing whatever modal widget is up
        // keeps the caller's modal call from waiting forever.
        if (!d) {
            ADD_FAILURE() << "no " << D::staticMetaObject.className() << " shown";
            if (QWidget* w = QApplication::activeModalWidget())
                w->close();
            return;
        }
        // The dialog wrapper and the view are locals, so the inspector must act on the dialog
        // during this call and keep no reference to the view.
        CommonDialogView::Dialog dialog{*d};
        View view(dialog);
        inspect(view);
    });
}

} // namespace

std::string CommonDialogView::Title() const { return m_dialog.qt.windowTitle().toStdString(); }

// accept and reject end the dialog's modal loop, so the caller's modal call returns once the
// inspector has chosen.
void CommonDialogView::Accept() { m_dialog.qt.accept(); }
void CommonDialogView::Reject() { m_dialog.qt.reject(); }

namespace {
// The list of the file types, as the user sees it.
QComboBox* TypeList(CommonDialogView::Dialog& d) { return As<QFileDialog>(d).findChild<QComboBox*>("fileTypeCombo"); }
} // namespace

// Reads the entries of the dialog's own file type combo box, found by its object name; when no
// child has that name the list is empty.
std::vector<std::string> FileDialogView::NameFilters() const
{
    std::vector<std::string> shown;
    if (QComboBox* types = TypeList(m_dialog))
        for (int i = 0; i < types->count(); ++i)
            shown.push_back(types->itemText(i).toStdString());
    return shown;
}

// An empty string when the combo box is not found.
std::string FileDialogView::SelectedNameFilter() const
{
    QComboBox* types = TypeList(m_dialog);
    return types ? types->currentText().toStdString() : std::string();
}

// The listed texts may differ from the filter strings set on the dialog, so the match uses the
// listed text and its index picks the filter at the same place; e.g. listed "Maps (*.map)", "All
// (*)" and asking for "All (*)" gives index 1, selecting nameFilters()[1]. An unlisted text, or an
// index past the filters, changes nothing.
void FileDialogView::SelectNameFilter(const std::string& filter)
{
    const std::vector<std::string> shown = NameFilters();
    const auto it = std::find(shown.begin(), shown.end(), filter);
    const QStringList filters = As<QFileDialog>(m_dialog).nameFilters();
    const qsizetype index = it - shown.begin();
    if (it != shown.end() && index < filters.size())
        As<QFileDialog>(m_dialog).selectNameFilter(filters[index]);
}

void FileDialogView::SelectFile(const std::string& path)
{
    As<QFileDialog>(m_dialog).selectFile(QString::fromStdString(path));
}

// Only the red, green and blue of the toolkit colour are kept; alpha is dropped.
COLORREF ColorDialogView::CurrentColor() const
{
    const QColor c = As<QColorDialog>(m_dialog).currentColor();
    return RGB(c.red(), c.green(), c.blue());
}

void ColorDialogView::SetCurrentColor(COLORREF color)
{
    As<QColorDialog>(m_dialog).setCurrentColor(QColor(GetRValue(color), GetGValue(color), GetBValue(color)));
}

std::string FontDialogView::Family() const { return As<QFontDialog>(m_dialog).currentFont().family().toStdString(); }
int FontDialogView::PointSize() const { return As<QFontDialog>(m_dialog).currentFont().pointSize(); }
int FontDialogView::Weight() const { return As<QFontDialog>(m_dialog).currentFont().weight(); }
bool FontDialogView::Italic() const { return As<QFontDialog>(m_dialog).currentFont().italic(); }

// The weight is passed unchanged as a QFont::Weight number, the same scale Weight() reads back.
void FontDialogView::SetFont(const std::string& family, int pointSize, int weight, bool italic)
{
    QFont f(QString::fromStdString(family));
    f.setPointSize(pointSize);
    f.setWeight(QFont::Weight(weight));
    f.setItalic(italic);
    As<QFontDialog>(m_dialog).setCurrentFont(f);
}

// These only post the check; the caller must show the dialog modally afterwards for it to run.
void WhenFileDialogShown(std::function<void(FileDialogView&)> inspect)
{
    WhenShown<QFileDialog>(std::move(inspect));
}

void WhenColorDialogShown(std::function<void(ColorDialogView&)> inspect)
{
    WhenShown<QColorDialog>(std::move(inspect));
}

void WhenFontDialogShown(std::function<void(FontDialogView&)> inspect)
{
    WhenShown<QFontDialog>(std::move(inspect));
}
