// Minutes added to and taken from the event on screen.
#include "stageclock/timer_screen_one.h"

void TimerScreenOne::add_time() {}

void TimerScreenOne::pre_subtract_time() {}

void TimerScreenOne::subtract_time() {}
