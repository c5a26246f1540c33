#include "timerkit/timer_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPointer>
#include <exception>
#include <stdexcept>

namespace timerkit {

TimerWindow::TimerWindow() : QWidget(nullptr, Qt::Window) { setFocusPolicy(Qt::StrongFocus); }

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

void TimerWindow::keyPressEvent(QKeyEvent* event) {
    const auto found = bindings_.constFind(event->key());
    if (found == bindings_.constEnd()) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    if (event->isAutoRepeat() && !found->repeats) return;
    // A copy: the handler may rebind or unbind its own key.
    const std::function<void()> handler = found->handler;
    run_handler(handler);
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
    const bool present = QFile::exists(file);
    const QString path = QFileInfo(file).absoluteFilePath();
    if (present && (loaded->path != path || loaded->icon.isNull())) {
        loaded->icon = QIcon(file);
        loaded->path = path;
    }
    if (!present || loaded->icon.isNull())
        throw std::runtime_error("The icon file \"logo.ico\" is missing from the program folder");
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
