// A timer's control window: its keys run the handlers bound to them, its
// close box runs `close_handler` instead of closing the window, and it tells
// a screen reader what its lines show. With it, the icon every timer window
// carries and the boundary of a timer's handlers.
#pragma once

#include <QHash>
#include <QIcon>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>

class QLabel;

namespace timerkit {

class TimerWindow : public QWidget {
  public:
    TimerWindow();

    // Binds `key` (a Qt::Key, whatever modifiers are held) to `handler`,
    // replacing the key's earlier binding; returns the new binding's id. With
    // `repeats` false, the presses that a held-down key repeats do nothing: a
    // press of a key that is down already (no release since its last press)
    // is a repeat, however late it arrives.
    int bind(int key, std::function<void()> handler, bool repeats = true);
    // Removes the binding of `key` if it is still the one with that id.
    void unbind(int key, int id);
    // Removes every binding: the window no longer acts on any key.
    void unbind_all();
    bool is_bound(int key) const { return bindings_.contains(key); }

    // The window holds the keyboard focus, so a screen reader speaks its name
    // (the title) and its description: the texts of `lines` that the window
    // shows, in that order, joined by ", ". The description is read from the
    // labels whenever a reader asks for it, so it tells the clock as it
    // stands; the window tells readers of a change only through
    // tell_description() and tell(), not at every tick.
    void describe_by(QList<const QLabel*> lines);
    QString description() const;
    // Tells the readers that the description changed (a reset, the time-up
    // phase): a reader speaks the description.
    void tell_description();
    // Tells the readers of a change that a reader speaks as `text` (another
    // event, what the pause button now says).
    void tell(const QString& text);

    std::function<void()> close_handler;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    struct Binding {
        int id;
        std::function<void()> handler;
        bool repeats;
    };
    QHash<int, Binding> bindings_;
    QSet<int> held_;  // the keys pressed in this window and not yet released
    QList<QPointer<const QLabel>> lines_;
    int next_id_ = 1;
};

// "logo.ico" of the program folder (the working folder), loaded once and
// shared by every window. Throws std::runtime_error when the file is missing
// or is no icon.
QIcon program_icon();

// Runs a handler of a timer (a key, the close box, a tick). A failure ends
// that handler and nothing else: the timers show no messages.
void run_handler(const std::function<void()>& handler);

}  // namespace timerkit
