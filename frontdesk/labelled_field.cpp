// Fields known by their labels, and drop-down lists named after their labels
// rather than by their current value.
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
// closing the popup), but for its name: the label's text where a label names
// it, its current value only where none does.
class LabelledList final : public QAccessibleWidget {
  public:
    explicit LabelledList(QComboBox* list) : QAccessibleWidget(list, QAccessible::ComboBox) {}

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
        if (kind == QAccessible::Name || kind == QAccessible::Value)
            return list()->isEditable() ? list()->lineEdit()->text() : list()->currentText();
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

  private:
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
