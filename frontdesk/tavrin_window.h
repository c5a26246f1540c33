// TavrinWindow, the main window: the operator's editor for the working list of
// events, the place schedules are saved and opened and timers are started, and
// the way into the Settings, Analysis and About windows. One header; the
// methods live in one file per concern.
#pragma once

#include <QDate>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "stageclock/event_list_row.h"
#include "tavrin_db/tavrin_db.h"
#include "timerkit/main_window_link.h"
#include "timerkit/run_settings.h"
#include "timerkit/settings_table.h"

class QComboBox;
class QDialog;
class QHeaderView;
class QLineEdit;
class QPushButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class RootWindow;
class SaveWindow;
class OpenWindow;
class AnalysisWindow;
class SettingsWindow;

class TavrinWindow : public MainWindowLink {
  public:
    // Builds the main window into `window`, shows it, loads the settings and
    // the working list from `store`, which must outlive it. Throws on a failure
    // that must end the start-up.
    TavrinWindow(RootWindow* window, TavrinDb& store);
    ~TavrinWindow() override;
    TavrinWindow(const TavrinWindow&) = delete;
    TavrinWindow& operator=(const TavrinWindow&) = delete;

    // What the timers use of the main window. Every close of a timer sets
    // "active", which also tells of kept analysis records once the close is
    // over (tell_kept_records).
    void run_button_state(const QString& button_state) override;
    QWidget* root_window() const override;

    // Runs a handler's body; a failure ends the body and is shown in an "Error"
    // box with its text, and the event loop goes on.
    void guarded(const std::function<void()>& body);

    // ---- main window (tavrin_window.cpp, events.cpp) ----
    // The two entries, the event list and the two run buttons.
    QLineEdit* title_entry() const { return title_entry_; }  // its text is the variable `title`
    QLineEdit* time_entry() const { return time_entry_; }    // its text is the variable `event_time`
    QTreeWidget* event_list() const { return event_list_; }
    QPushButton* start_button() const { return start_button_; }
    QPushButton* impromptu_button() const { return impromptu_button_; }

    // The event last chosen in the list, and the store id the Update and Delete
    // buttons act on (kept when a release finds no current row).
    const std::optional<EventListRow>& selected_row() const { return selected_row_; }
    // Records `row` as the selection as it stands; the list is left as it is.
    void set_selected_row(const std::optional<EventListRow>& row) { selected_row_ = row; }
    qint64 db_id() const { return db_id_; }

    // The schedule the list shows ("uncategorized" for the working list). The
    // Save and Open windows change it before they rebuild the list.
    const QString& selected_category() const { return selected_category_; }
    void set_selected_category(const QString& category) { selected_category_ = category; }

    // The primary screen's size, taken at start-up: dialogs are centred on it and
    // the timers fill it.
    int screen_width() const { return screen_width_; }
    int screen_height() const { return screen_height_; }
    void set_screen_size(int width, int height) {
        screen_width_ = width;
        screen_height_ = height;
    }

    // The settings, as loaded and as the Settings window changes them.
    const MainSettings& settings() const { return settings_; }
    // Changes one of them in memory only; the caller stores it. The lead time as
    // seconds follows a change of `sound_begins` at sound_begins_to_int().
    void set_setting(QString MainSettings::*field, const QString& value) { settings_.*field = value; }

    void load_settings();
    void view_events();
    void add_event();
    // Records the list's current row as the selection (true), or drops the
    // selection when the list has no current row (false).
    bool get_selected_row();
    // Copies the selected event's title and minutes into the entries when `y`
    // (a position in the list's viewport) lies on a row.
    void load_entries(int y);
    void update_event();
    void delete_event();
    bool is_event_selected() const;
    bool event_list_has_content() const;
    // The four length-limit names are kept as they are.
    void set_title_lenght();
    void set_time_lenght();
    static bool time_validate(const QString& inp);

    // Forgets the recorded selection and its highlight. Deleting the selected event, emptying the
    // list and showing another schedule call it; every other rebuild keeps the
    // selection only while its event is still listed.
    void drop_selection();
    // The values of one row of the event list, and of all rows in display order.
    static EventListRow row_values(const QTreeWidgetItem* item);
    QList<EventListRow> event_list_rows() const;
    // Makes the column separators of a table's header neither draggable nor
    // showing the resize pointer; the columns keep the widths they are given.
    static void column_adjustment(QHeaderView* header);

    // ---- timers (timers.cpp, impromptu.cpp) ----
    // What a run of either timer is given: the settings as loaded and changed,
    // the screen and today's date.
    RunSettings run_settings() const;
    // The day a run takes as its date: today, unless a test sets its own.
    void set_today(std::function<QDate()> today) { today_ = std::move(today); }
    void run_timer();
    void run_impromptu();

    // ---- clearing and closing, saving, opening (schedules.cpp, save_window.cpp, open_window.cpp) ----
    // The Save Schedule and Open windows, made by the main window and kept for
    // its life; each builds its dialog anew at every opening.
    SaveWindow& save_dialog() const { return *save_dialog_; }
    OpenWindow& open_dialog() const { return *open_dialog_; }
    void clear_entries();
    void destroy_window1();
    void save_schedule_window();
    void open_schedule();

    // ---- analysis records the store keeps while it cannot take them (kept_records.cpp) ----
    // Every second, from the start on: tries to store them without waiting
    // for a lock, so that they are stored as soon as the store allows,
    // whether a timer runs or not.
    QTimer* kept_retry() const { return kept_retry_.get(); }
    void retry_kept_records();
    // Once a timer has closed, and only while no timer runs (the run buttons
    // are active): one more try, and an "Error" box naming the events still
    // kept and the reason.
    void tell_kept_records();
    // The two boxes' texts: while the program runs on, and when it closes;
    // one record is "the analysis record", several "the analysis records".
    // While it runs on, the records are promised to the database as soon as
    // it allows while it is still the file at its path (`change` none); else,
    // removed or replaced, only if that file comes back there, and emptied,
    // only if a database is written into that same file again.
    static QString kept_records_text(const QList<KeptRecord>& kept, const std::string& reason,
                                     TavrinDb::FileChange change = TavrinDb::FileChange::none);
    static QString lost_records_text(const QList<KeptRecord>& kept, const std::string& reason);

    // ---- Settings window (settings_window.cpp, settings_handlers.cpp, settings_theme.cpp) ----
    SettingsWindow& settings_dialog() const { return *settings_dialog_; }
    void tavrin_settings();
    void sound_begins_to_int();
    // A theme colour is "#" and six hexadecimal digits.
    static bool is_theme_colour(const QString& theme);
    // The text colour for a theme colour: "#000000" on a bright one, else "#FFFFFF".
    static QString foreground_for(const QString& theme);

    // ---- Analysis window (analysis_window.cpp) ----
    AnalysisWindow& analysis_dialog() const { return *analysis_dialog_; }
    void tavrin_analysis();

    // ---- About window and documentation (about_window.cpp) ----
    // The operators' guide in the program folder, which is the working folder.
    static constexpr const char* documentation_page = "user_guide.html";
    static QString about_text();
    void about_tavrin();
    void help_url();
    // A dialog of the main window, not yet shown: a tool window titled `title`
    // with the icon "logo.ico" (none when it cannot be loaded), `width` x
    // `height` and not resizable, application-modal, deleted once closed,
    // centred on the screen.
    QDialog* make_dialog(const QString& title, int width, int height);

  private:
    std::function<QDate()> today_ = [] { return QDate::currentDate(); };

    // Highlights the recorded selection in the list, or no row without one:
    // the row the buttons act on is always the one shown.
    void show_selected_row();

    RootWindow* window1_ = nullptr;
    TavrinDb* tavrindb_ = nullptr;  // the store, handed over by the start-up
    std::optional<EventListRow> selected_row_;
    qint64 db_id_ = 0;
    QString selected_category_;
    QLineEdit* title_entry_ = nullptr;
    QLineEdit* time_entry_ = nullptr;
    QTreeWidget* event_list_ = nullptr;
    QPushButton* start_button_ = nullptr;
    QPushButton* impromptu_button_ = nullptr;
    int screen_width_ = 0;
    int screen_height_ = 0;
    QList<EventRow> events_from_db_;
    QList<EventListRow> schedule_;
    MainSettings settings_;

    std::unique_ptr<SaveWindow> save_dialog_;
    std::unique_ptr<OpenWindow> open_dialog_;
    std::unique_ptr<AnalysisWindow> analysis_dialog_;
    std::unique_ptr<SettingsWindow> settings_dialog_;
    std::unique_ptr<QTimer> kept_retry_;
};
