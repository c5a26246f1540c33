-- The template database that the program copies into a new user's folder:
-- the store's three tables and one settings row per setting of the settings
-- table (timerkit/settings_table.h), in its order: they are read in id order.
CREATE TABLE IF NOT EXISTS tavrin(id INTEGER PRIMARY KEY,title TEXT,time INTEGER,category TEXT DEFAULT 'uncategorized');
CREATE TABLE IF NOT EXISTS analysis(id INTEGER PRIMARY KEY,date TEXT,title TEXT,time_given INTEGER,time_used INTEGER,extra_time INTEGER);
CREATE TABLE IF NOT EXISTS settings(id INTEGER PRIMARY KEY,settings TEXT,settings_val TEXT);
INSERT INTO settings(id,settings,settings_val) VALUES
  (1,'selected_theme','#000000'),
  (2,'timer_foreground','#FFFFFF'),
  (3,'selected_font','Times New Roman'),
  (4,'selected_labels','Title, Time, Next'),
  (5,'selected_mode','Count Down'),
  (6,'time_up_text','Time Up'),
  (7,'flash_time_up','No'),
  (8,'enable_sound','None'),
  (9,'sound_begins','Last 10 Seconds'),
  (10,'extend_screen','disable'),
  (11,'time_up_sign','+');
