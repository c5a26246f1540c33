// Filled in by the schedule timer.
