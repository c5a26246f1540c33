// A timer's control window: its key bindings, its close box, what it tells a
// screen reader, the program icon and the handler boundary of the timers.
#include "timerkit/timer_window.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <utility>

#include "platform/key_repeat.h"
#include "platform/screen_reader.h"

namespace timerkit {

namespace {

// A timer window as the toolkit describes it, but for its description, which
// is read from the window's lines when asked for.
class DescribedWindow final : public QAccessibleWidget {
  public:
    explicit DescribedWindow(TimerWindow* window) : QAccessibleWidget(window) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Description) return static_cast<TimerWindow*>(widget())->description();
        return QAccessibleWidget::text(kind);
    }
};

// The class has no meta-object of its own: the toolkit asks for a "QWidget".
QAccessibleInterface* described_windows(const QString& class_name, QObject* object) {
    if (class_name != QLatin1String("QWidget")) return nullptr;
    auto* window = dynamic_cast<TimerWindow*>(object);
    return window ? new DescribedWindow(window) : nullptr;
}

}  // namespace

TimerWindow::TimerWindow() : QWidget(nullptr, Qt::Window) {
    // Installed after the toolkit's own, so asked first; before any window is
    // described, as the toolkit keeps the interface it made first.
    static const bool windows_described = [] {
        QAccessible::installFactory(described_windows);
        return true;
    }();
    (void)windows_described;
    setFocusPolicy(Qt::StrongFocus);
    // A held key then comes as presses alone until its one release. Where the
    // window system refuses, held keys may act as repeated presses: said once.
    static bool refusal_told = false;
    if (!platform::make_key_repeat_detectable() && !std::exchange(refusal_told, true))
        std::fputs("Tavrin: the window system refused detectable key repeat; held keys may repeat\n", stderr);
}

int TimerWindow::bind(int key, std::function<void()> handler, bool repeats) {
    const int id = next_id_++;
    bindings_.insert(key, Binding{id, std::move(handler), repeats});
    return id;
}

void TimerWindow::unbind(int key, int id) {
    const auto found = bindings_.constFind(key);
    if (found != bindings_.constEnd() && found->id == id) bindings_.erase(found);
}

void TimerWindow::unbind_all() { bindings_.clear(); }

void TimerWindow::describe_by(QList<const QLabel*> lines) {
    lines_.clear();
    for (const QLabel* line : lines) lines_.append(line);
}

QString TimerWindow::description() const {
    QStringList shown;
    for (const QLabel* line : lines_)
        if (line && line->isVisibleTo(this) && !line->text().isEmpty()) shown.append(line->text());
    return shown.join(QStringLiteral(", "));
}

void TimerWindow::tell_description() { tell(description()); }

void TimerWindow::tell(const QString& text) { ScreenReader::instance().tell(this, text); }

void TimerWindow::keyPressEvent(QKeyEvent* event) {
    const auto found = bindings_.constFind(event->key());
    if (found == bindings_.constEnd()) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    const bool repeated = event->isAutoRepeat() || held_.contains(event->key());
    held_.insert(event->key());
    if (repeated && !found->repeats) return;
    // A copy: the handler may rebind or unbind its own key.
    const std::function<void()> handler = found->handler;
    run_handler(handler);
}

void TimerWindow::keyReleaseEvent(QKeyEvent* event) {
    if (!event->isAutoRepeat()) held_.remove(event->key());
    QWidget::keyReleaseEvent(event);
}

void TimerWindow::focusOutEvent(QFocusEvent* event) {
    // The releases go elsewhere now.
    held_.clear();
    QWidget::focusOutEvent(event);
}

void TimerWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
    if (!close_handler) return;
    // A copy: the handler may replace itself.
    const std::function<void()> handler = close_handler;
    run_handler(handler);
}

namespace {

// The icon as loaded from one program folder, kept by the application: every
// window shares it, so its pixmaps are made once for the program's life.
struct LoadedIcon : QObject {
    using QObject::QObject;
    QString path;
    QIcon icon;
};

}  // namespace

QIcon program_icon() {
    const QString file = QStringLiteral("logo.ico");
    static QPointer<LoadedIcon> loaded;
    if (!loaded) loaded = new LoadedIcon(QCoreApplication::instance());
    const QString path = QFileInfo(file).absoluteFilePath();
    // The working folder is the program folder when the program is started as
    // it should be; the texts name the file where it was looked for.
    if (!QFile::exists(file))
        throw std::runtime_error("The icon file \"" + path.toStdString() +
                                 "\" is missing: the program reads its files from the folder it is started "
                                 "in, which must be its program folder");
    if (loaded->path != path || loaded->icon.isNull()) {
        // QIcon reads its file only when a window draws it: read one image
        // now, so that a file that is no icon is refused like a missing one.
        QImageReader reader(file);
        const bool readable = !reader.read().isNull();
        QIcon icon(file);
        if (!readable || icon.isNull())
            throw std::runtime_error("The icon file \"" + path.toStdString() +
                                     "\" cannot be read as an icon: " + reader.errorString().toStdString());
        loaded->icon = icon;
        loaded->path = path;
    }
    return loaded->icon;
}

void run_handler(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception&) {
        // The handler ends; the event loop goes on.
    }
}

}  // namespace timerkit
