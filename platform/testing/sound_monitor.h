// What a sound sink's monitor received, for checks and benchmarks that hear
// the program: a recording made by `parec` (16-bit stereo at 44100 Hz) whose
// frames are put on the wall clock and on the monotonic clock, and the places
// where a sound starts in it.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace sound_monitor {

constexpr int rate = 44100;
constexpr int channels = 2;

// Records the monitor `source` with `parec --latency-msec=20` until stop().
// Each read is timed as it arrives; frame n is put at the earliest moment the
// reads allow (the smallest lag seen between a read and the frames it ended),
// which is when the sink rendered it, give or take a few milliseconds.
class Recorder {
  public:
    Recorder() = default;
    ~Recorder() { stop(); }
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // Starts parec; false when it could not be started.
    bool start(const std::string& source);
    void stop();
    int64_t frames() const;
    // The first channel of the frames so far.
    std::vector<int16_t> left() const;
    // Moments of frame n on the monotonic (steady) and the wall (system) clock, in nanoseconds.
    int64_t steady_ns_of(int64_t frame) const;
    int64_t wall_ns_of(int64_t frame) const;
    int64_t frame_at_steady_ns(int64_t ns) const;
    // When the read that brought frame n arrived (monotonic): later than the
    // sink rendered it by the recorder's own latency.
    int64_t steady_ns_delivered(int64_t frame) const;

  private:
    void read_loop();

    int pid_ = -1;
    int fd_ = -1;
    std::thread reader_;
    mutable std::mutex mutex_;
    std::vector<int16_t> left_;
    int64_t bytes_ = 0;
    std::vector<std::pair<int64_t, int64_t>> reads_;  // frames so far, monotonic moment
    int64_t steady_origin_ = INT64_MAX;
    int64_t wall_origin_ = INT64_MAX;
};

// The first frame in [from, to) whose magnitude exceeds `level` (full scale
// 32768), or -1.
int64_t first_loud_frame(const std::vector<int16_t>& samples, int64_t from, int64_t to, int level);

struct Start {
    int64_t frame;
    double correlation;
};

// The frames where `clip` begins in `samples`: the normalised cross-correlation
// of the clip with the recording is at least `threshold` there, and is the
// highest within `min_gap` frames around. Computed at half the rate.
std::vector<Start> find_starts(const std::vector<int16_t>& samples, const std::vector<int16_t>& clip,
                               double threshold, int64_t min_gap);

// The frame within two of `heard` (a start that find_starts() found) where
// `samples` match the beginning of `file` best.
int64_t aligned_start(const std::vector<int16_t>& samples, int64_t heard, const std::vector<int16_t>& file);

// How the sound heard from frame `heard` of `samples` on differs from `file`
// (the same rate, a sample or two apart for the rounding of decoding) over its
// first `span` frames: -1 when it does not, else the length in frames of the
// silence where it first differs (a gap in the sound; 0 for a difference of
// another kind).
int64_t gap_in(const std::vector<int16_t>& samples, int64_t heard, const std::vector<int16_t>& file,
               int64_t span);

}  // namespace sound_monitor
