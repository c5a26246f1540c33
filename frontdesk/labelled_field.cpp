// Fields known by their labels, and drop-down lists named after their labels
// that tell their current value as their text.
#include "frontdesk/labelled_field.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace {

// A drop-down list as the toolkit describes it (its popup list as its child,
// its line edit too when it is editable, "showMenu" and "press" opening and
// closing the popup, expandable and expanded while open), but for its name:
// the label's text where a label names it, its current value only where none
// does. The current value is the list's text instead, read-only, open or
// closed; each change of it goes out as a change of that text, which a screen
// reader announces.
class LabelledList final : public QAccessibleWidget, public QAccessibleTextInterface {
  public:
    explicit LabelledList(QComboBox* list) : QAccessibleWidget(list, QAccessible::ComboBox) {
        // The text that clients were told last, replaced at each change. A
        // change made while the list's signals are blocked is not told.
        QObject::connect(list, &QComboBox::currentTextChanged, list,
                         [list, told = shown(list)](const QString&) mutable {
                             const QString now = shown(list);
                             if (now == told) return;
                             QAccessibleTextUpdateEvent change(list, 0, told, now);
                             told = now;
                             QAccessible::updateAccessibility(&change);
                         });
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        state.expanded = list()->view()->isVisible();
        return state;
    }

    int childCount() const override { return list()->isEditable() ? 2 : 1; }

    QAccessibleInterface* child(int index) const override {
        if (index == 0) return QAccessible::queryAccessibleInterface(list()->view());
        if (index == 1 && list()->isEditable())
            return QAccessible::queryAccessibleInterface(list()->lineEdit());
        return nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child) return -1;
        if (child->object() == list()->view()) return 0;
        if (list()->isEditable() && child->object() == list()->lineEdit()) return 1;
        return -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override {
        if (!list()->isEditable()) return nullptr;
        const QLineEdit* line = list()->lineEdit();
        return line->rect().contains(line->mapFromGlobal(QPoint(x, y))) ? child(1) : nullptr;
    }

    QAccessibleInterface* focusChild() const override { return list()->isEditable() ? child(1) : nullptr; }

    QString text(QAccessible::Text kind) const override {
        // The widget's own: its accessible name, or the text of its label.
        const QString own = QAccessibleWidget::text(kind);
        if (kind == QAccessible::Name && !own.isEmpty()) return own;
        if (kind == QAccessible::Name || kind == QAccessible::Value) return shown(list());
        return own;
    }

    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }

    void doAction(const QString& action) override {
        if (action != showMenuAction() && action != pressAction()) return;
        if (list()->view()->isVisible())
            list()->hidePopup();
        else
            list()->showPopup();
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    // The text: the current value, with no selection and the caret before it.
    QString text(int start, int end) const override { return shown(list()).mid(start, end - start); }
    int characterCount() const override { return static_cast<int>(shown(list()).size()); }
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* start, int* end) const override {
        *start = 0;
        *end = characterCount();
        return {};
    }

  private:
    static QString shown(const QComboBox* list) {
        return list->isEditable() ? list->lineEdit()->text() : list->currentText();
    }
    QComboBox* list() const { return static_cast<QComboBox*>(widget()); }
};

QAccessibleInterface* labelled_lists(const QString& class_name, QObject* object) {
    if (class_name != QLatin1String("QComboBox")) return nullptr;
    auto* list = qobject_cast<QComboBox*>(object);
    return list ? new LabelledList(list) : nullptr;
}

}  // namespace

namespace frontdesk {

void label_field(QLabel* label, QWidget* field) {
    // Installed after the toolkit's own, so asked first.
    static const bool lists_named = [] {
        QAccessible::installFactory(labelled_lists);
        return true;
    }();
    (void)lists_named;
    Q_ASSERT(label->parentWidget() == field->parentWidget());
    label->setBuddy(field);
}

}  // namespace frontdesk
