// The Save Schedule window: a name entry and "OK", saving the listed events
// under that name as one schedule.
#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QPointer>

class TavrinDb;
class TavrinWindow;

class SaveWindow {
  public:
    SaveWindow(TavrinWindow& main_window, TavrinDb& store);

    // Builds the window anew and shows it, the focus in the name entry.
    void show();
    // Keeps the name entry to its 25 characters.
    void set_schedule_lenght();  // the name is kept as it is
    // "OK" or Return: saves under the lower-cased name, or says what is missing.
    void validate_save();

    // The window and its entry while it is open; null once it has closed.
    QDialog* save_window() const { return save_window_; }
    QLineEdit* save_schedule_entry() const { return save_schedule_entry_; }

  private:
    TavrinWindow& main_window_;
    TavrinDb& tavrindb_;
    QPointer<QDialog> save_window_;
    QPointer<QLineEdit> save_schedule_entry_;  // its text is the variable `save_schedule_name`
};
