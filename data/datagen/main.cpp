// tavrin_datagen: writes the program folder's data files at build time.
//
//   tavrin_datagen database <script.sql> <out.db>
//   tavrin_datagen sound <name> <out.wav>
//   tavrin_datagen icon <out.ico>
#include <exception>
#include <iostream>
#include <string>

#include "datagen.h"

namespace {

// Prints the command forms and the names that make_sound accepts, then returns 2, which keeps a
// wrong command line apart from the exit status 1 of a failed run.
int usage() {
    std::cerr << "usage: tavrin_datagen database <script.sql> <out.db>\n"
                 "       tavrin_datagen sound <name> <out.wav>\n"
                 "       tavrin_datagen icon <out.ico>\n"
                 "sounds:";
    for (const std::string& name : datagen::sound_names()) std::cerr << ' ' << name;
    std::cerr << '\n';
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // With no arguments the command is empty, so no branch matches and usage runs.
    const std::string command = argc > 1 ? argv[1] : "";
    try {
        if (command == "database" && argc == 4) {
            datagen::make_database(argv[2], argv[3]);
        } else if (command == "sound" && argc == 4) {
            const datagen::Bytes wav = datagen::make_sound(argv[2]);
            // An unknown sound name gives empty bytes; it is reported as a usage error and no file
            // is written.
            if (wav.empty()) return usage();
            datagen::write_file_atomically(argv[3], wav);
        } else if (command == "icon" && argc == 3) {
            datagen::write_file_atomically(argv[2], datagen::make_icon());
        } else {
            return usage();
        }
    } catch (const std::exception& failure) {
        // Failures from reading the script, SQLite, the filesystem or writing all end here as one
        // message and status 1.
        std::cerr << "tavrin_datagen: " << failure.what() << '\n';
        return 1;
    }
    return 0;
}
