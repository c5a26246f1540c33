// The Open window: the saved schedules, one of them shown in the main window
// with "OK" or deleted with "DELETE".
#pragma once

#include <QDialog>
#include <QPointer>
#include <QTreeWidget>

class TavrinDb;
class TavrinWindow;

class OpenWindow {
  public:
    OpenWindow(TavrinWindow& main_window, TavrinDb& store);

    // Builds the window anew, shows it and fills the list.
    void show();
    // Lists the saved schedules, alternate rows shaded.
    void load_schedule();
    // "OK": the chosen schedule becomes the main window's list; the window closes.
    void retrieve_selected_category();
    // "DELETE": after a yes, the chosen schedule's events are deleted.
    void delete_category();

    // The window and its list while it is open; null once it has closed.
    QDialog* open_schedule_window() const { return open_schedule_window_; }
    QTreeWidget* category_list() const { return category_list_; }

  private:
    TavrinWindow& main_window_;
    TavrinDb& tavrindb_;
    QPointer<QDialog> open_schedule_window_;
    QPointer<QTreeWidget> category_list_;
};
