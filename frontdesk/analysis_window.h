// The Analysis window: the analysis records of one run date, each event's time
// given against its time used and its overrun, with their totals.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <QTreeWidget>

class TavrinDb;
class TavrinWindow;

class AnalysisWindow {
  public:
    AnalysisWindow(TavrinWindow& main_window, TavrinDb& store);

    // Builds the window anew and shows it with "None" and the stored dates.
    void tavrin_analysis();
    // Shows the records of the chosen date and their totals.
    void process_analysis();

    // Set each time the window is built; they turn null once it has closed.
    QDialog* analysis_window() const { return analysis_window_; }
    QComboBox* analysis_date_list() const { return analysis_date_list_; }
    QTreeWidget* analysis_list() const { return analysis_list_; }
    const QStringList& analysis_date_options() const { return analysis_date_options_; }

  private:
    TavrinWindow& main_window_;
    TavrinDb& tavrindb_;
    QPointer<QDialog> analysis_window_;
    QStringList analysis_date_options_;       // "None", then the stored dates
    QPointer<QComboBox> analysis_date_list_;  // its current text is the chosen date
    QPointer<QTreeWidget> analysis_list_;
};
