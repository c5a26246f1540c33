// Hears what a sound sink played, for the end-to-end checks: records the
// sink's monitor for a while, then prints one line per place where a given
// clip starts in the recording, "WALL_SECONDS CORRELATION", the moment on the
// wall clock (seconds since the epoch, as `date +%s.%N` gives them).
//
//   sound_starts SOURCE SECONDS CLIP [THRESHOLD]
//
// CLIP is the start of the sound to look for, raw 16-bit mono at 44100 Hz;
// THRESHOLD (default 0.9) the normalised cross-correlation that counts as a
// start. Exits 2 when the recording could not be made.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

#include "platform/testing/sound_monitor.h"

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: sound_starts SOURCE SECONDS CLIP [THRESHOLD]\n");
        return 2;
    }
    const double seconds = std::atof(argv[2]);
    std::ifstream clip_file(argv[3], std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(clip_file)), std::istreambuf_iterator<char>());
    std::vector<int16_t> clip(bytes.size() / 2);
    for (size_t i = 0; i < clip.size(); ++i)
        clip[i] =
            static_cast<int16_t>(uint16_t(uint8_t(bytes[2 * i])) | uint16_t(uint8_t(bytes[2 * i + 1])) << 8);
    if (clip.empty()) {
        std::fprintf(stderr, "sound_starts: no clip in %s\n", argv[3]);
        return 2;
    }
    const double threshold = argc > 4 ? std::atof(argv[4]) : 0.9;

    sound_monitor::Recorder recorder;
    if (!recorder.start(argv[1])) {
        std::fprintf(stderr, "sound_starts: parec could not be started\n");
        return 2;
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    recorder.stop();
    if (recorder.frames() < sound_monitor::rate / 2) {
        std::fprintf(stderr, "sound_starts: the monitor gave %lld frames\n",
                     static_cast<long long>(recorder.frames()));
        return 2;
    }
    for (const sound_monitor::Start& start :
         sound_monitor::find_starts(recorder.left(), clip, threshold, sound_monitor::rate / 4))
        std::printf("%.4f %.3f\n", double(recorder.wall_ns_of(start.frame)) / 1e9, start.correlation);
    return 0;
}
