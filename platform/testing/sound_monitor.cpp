// Recording a sink's monitor with parec and finding where sound starts in it.
#include "platform/testing/sound_monitor.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>

// POSIX headers do not declare environ; it is passed to posix_spawnp so parec inherits this
// process's environment.
extern char** environ;

namespace sound_monitor {

namespace {

// Two bytes for each 16-bit little-endian sample, one sample per channel in a frame.
constexpr int frame_bytes = channels * 2;

// Both clocks are read, so a frame's time can be given on either.
int64_t now_ns(bool wall) {
    const auto since = wall ? std::chrono::system_clock::now().time_since_epoch()
                            : std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
}

// Multiplies before dividing to keep whole nanoseconds: at a rate of 44100, 441 frames give
// 10,000,000 ns.
int64_t frames_ns(int64_t frames) { return frames * 1000000000 / rate; }

}  // namespace

bool Recorder::start(const std::string& source) {
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // parec's standard output becomes the pipe's write end; both original descriptors are closed
    // in the child.
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[1]);
    const std::string device = "--device=" + source;
    const char* argv[] = {"parec",        device.c_str(),      "--raw", "--format=s16le", "--rate=44100",
                          "--channels=2", "--latency-msec=20", nullptr};
    const int spawned = posix_spawnp(&pid_, "parec", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_fds[1]);
    // The parent's write end was closed right after the spawn, so read() in read_loop sees end of
    // file once parec exits.
    if (spawned != 0) {
        ::close(pipe_fds[0]);
        pid_ = -1;
        return false;
    }
    fd_ = pipe_fds[0];
    reader_ = std::thread([this] { read_loop(); });
    return true;
}

void Recorder::stop() {
    // parec is ended and reaped first: its exit closes the pipe, read_loop returns, and only then
    // can the join finish; fd_ is closed after the join so the thread never reads a closed
    // descriptor.
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    if (reader_.joinable()) reader_.join();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void Recorder::read_loop() {
    std::vector<char> buffer(1 << 16);
    std::vector<char> partial;
    for (;;) {
        const ssize_t got = ::read(fd_, buffer.data(), buffer.size());
        // Both clock readings are taken as soon as read() returns, before waiting on the lock, so
        // they stay close to the moment of delivery.
        const int64_t steady = now_ns(false);
        const int64_t wall = now_ns(true);
        // End of file (parec gone) or a read error ends the thread.
        if (got <= 0) return;
        std::lock_guard lock(mutex_);
        partial.insert(partial.end(), buffer.begin(), buffer.begin() + got);
        // `partial` carries an incomplete trailing frame over to the next read; only whole frames
        // are decoded.
        const size_t whole = partial.size() - partial.size() % frame_bytes;
        // Keeps the first channel's sample of each frame, little-endian: bytes 0x34 0x12 give
        // 0x1234.
        for (size_t i = 0; i < whole; i += frame_bytes)
            left_.push_back(
                static_cast<int16_t>(uint16_t(uint8_t(partial[i])) | uint16_t(uint8_t(partial[i + 1])) << 8));
        partial.erase(partial.begin(), partial.begin() + static_cast<std::ptrdiff_t>(whole));
        bytes_ += got;
        // `ended` is how long the audio received so far lasts; the read time minus it estimates
        // the clock time of frame 0. The smallest estimate is kept, since a read that arrives late
        // only makes the estimate larger.
        const int64_t ended = frames_ns(bytes_ / frame_bytes);
        // Frame counts only grow, so reads_ stays sorted for the search in steady_ns_delivered.
        reads_.emplace_back(bytes_ / frame_bytes, steady);
        steady_origin_ = std::min(steady_origin_, steady - ended);
        wall_origin_ = std::min(wall_origin_, wall - ended);
    }
}

int64_t Recorder::frames() const {
    std::lock_guard lock(mutex_);
    return bytes_ / frame_bytes;
}

std::vector<int16_t> Recorder::left() const {
    std::lock_guard lock(mutex_);
    return left_;
}

int64_t Recorder::steady_ns_of(int64_t frame) const {
    std::lock_guard lock(mutex_);
    return steady_origin_ + frames_ns(frame);
}

int64_t Recorder::wall_ns_of(int64_t frame) const {
    std::lock_guard lock(mutex_);
    return wall_origin_ + frames_ns(frame);
}

// The inverse of steady_ns_of, in whole frames.
int64_t Recorder::frame_at_steady_ns(int64_t ns) const {
    std::lock_guard lock(mutex_);
    return (ns - steady_origin_) * rate / 1000000000;
}

// Finds the first read whose total frame count passes `frame`, the read that delivered it: with
// reads (100, t1) and (250, t2), frame 99 gives t1 and frame 100 gives t2. INT64_MAX means the
// frame has not arrived yet.
int64_t Recorder::steady_ns_delivered(int64_t frame) const {
    std::lock_guard lock(mutex_);
    const auto read =
        std::upper_bound(reads_.begin(), reads_.end(), frame,
                         [](int64_t f, const std::pair<int64_t, int64_t>& r) { return f < r.first; });
    return read == reads_.end() ? INT64_MAX : read->second;
}

// The range is clamped to the recording; -1 when no sample in it rises above `level`.
int64_t first_loud_frame(const std::vector<int16_t>& samples, int64_t from, int64_t to, int level) {
    to = std::min<int64_t>(to, static_cast<int64_t>(samples.size()));
    for (int64_t i = std::max<int64_t>(from, 0); i < to; ++i)
        if (std::abs(int(samples[size_t(i)])) > level) return i;
    return -1;
}

std::vector<Start> find_starts(const std::vector<int16_t>& samples, const std::vector<int16_t>& clip,
                               double threshold, int64_t min_gap) {
    // Averages pairs of frames into one value in about -1..1 (each sum is scaled by 65536), so
    // position p stands for frame 2p.
    auto halve = [](const std::vector<int16_t>& in) {
        std::vector<float> out(in.size() / 2);
        for (size_t i = 0; i < out.size(); ++i) out[i] = (float(in[2 * i]) + float(in[2 * i + 1])) / 65536.0f;
        return out;
    };
    const std::vector<float> x = halve(samples);
    // The clip halved from its first and from its second frame: a start at an
    // odd frame matches the second.
    const std::vector<float> phases[2] = {
        halve(clip), halve(std::vector<int16_t>(clip.begin() + (clip.empty() ? 0 : 1), clip.end()))};
    const std::vector<float>& t = phases[0];
    std::vector<Start> starts;
    if (t.empty() || x.size() < t.size()) return starts;
    double clip_energy[2] = {0, 0};
    for (int phase = 0; phase < 2; ++phase)
        for (float v : phases[phase]) clip_energy[phase] += double(v) * v;
    // A silent clip has no energy to normalise by, so it matches nowhere.
    if (clip_energy[0] <= 0 || clip_energy[1] <= 0) return starts;

    // Window energies slide: each step adds the entering value and drops the leaving one.
    const size_t positions = x.size() - t.size() + 1;
    std::vector<double> window_energy(positions);
    double energy = 0;
    for (size_t i = 0; i < t.size(); ++i) energy += double(x[i]) * x[i];
    for (size_t p = 0; p < positions; ++p) {
        window_energy[p] = energy;
        if (p + t.size() < x.size())
            energy += double(x[p + t.size()]) * x[p + t.size()] - double(x[p]) * x[p];
    }
    std::vector<float> correlation(positions, 0.0f);
    // For each window that passes the energy check, the normalised correlation (1 for an exact
    // scaled copy) of the better of the clip's two phases.
    for (size_t p = 0; p < positions; ++p) {
        // A window with far less energy than the clip cannot be its start.
        if (window_energy[p] < clip_energy[0] * 0.25) continue;
        const float* window = x.data() + p;
        for (int phase = 0; phase < 2; ++phase) {
            const std::vector<float>& c = phases[phase];
            float sum = 0;
            for (size_t i = 0; i < c.size(); ++i) sum += window[i] * c[i];
            correlation[p] =
                std::max(correlation[p], float(sum / std::sqrt(window_energy[p] * clip_energy[phase])));
        }
    }
    // min_gap is in frames and positions are half that: a min_gap of 1000 looks 500 positions, or
    // 1000 frames, to each side for a higher peak.
    const auto gap = static_cast<size_t>(std::max<int64_t>(min_gap / 2, 1));
    for (size_t p = 0; p < positions; ++p) {
        if (correlation[p] < threshold) continue;
        const size_t from = p > gap ? p - gap : 0;
        const size_t to = std::min(positions, p + gap + 1);
        if (*std::max_element(correlation.begin() + long(from), correlation.begin() + long(to)) >
            correlation[p])
            continue;
        // Peaks of equal height within min_gap frames of the last start are dropped, keeping the
        // earliest.
        if (!starts.empty() && int64_t(p) * 2 - starts.back().frame < min_gap) continue;
        starts.push_back({int64_t(p) * 2, correlation[p]});
    }
    return starts;
}

namespace {
constexpr int decoding_tolerance = 2;
}

int64_t aligned_start(const std::vector<int16_t>& samples, int64_t heard, const std::vector<int16_t>& file) {
    const auto at = [&](int64_t frame) {
        return frame >= 0 && frame < int64_t(samples.size()) ? int(samples[size_t(frame)]) : 0;
    };
    int64_t best = heard;
    int64_t best_error = INT64_MAX;
    // Tries the heard start moved by -2 to +2 frames and keeps the smallest summed difference over
    // the file's first 2000 samples at most; frames outside the recording count as 0, and on a tie
    // the earlier shift wins.
    for (int64_t shift = -2; shift <= 2; ++shift) {
        int64_t error = 0;
        for (size_t k = 0; k < std::min<size_t>(file.size(), 2000); ++k)
            error += std::abs(at(heard + shift + int64_t(k)) - int(file[k]));
        if (error < best_error) best_error = error, best = heard + shift;
    }
    return best;
}

// Follows the file against the recording from `heard`; at the first sample differing by more than
// decoding_tolerance it returns how many quiet frames run from there (0 when that frame is loud),
// or -1 when the whole span matches. Example: 300 matching frames then 50 zeros give 50.
int64_t gap_in(const std::vector<int16_t>& samples, int64_t heard, const std::vector<int16_t>& file,
               int64_t span) {
    const auto quiet = [&](int64_t frame) {
        return std::abs(int(samples[size_t(frame)])) <= decoding_tolerance;
    };
    // The span is clipped to the file's length and to what the recording holds after `heard`.
    span = std::min<int64_t>({span, int64_t(file.size()), int64_t(samples.size()) - heard});
    for (int64_t k = 0; k < span; ++k) {
        if (std::abs(int(samples[size_t(heard + k)]) - int(file[size_t(k)])) <= decoding_tolerance) continue;
        int64_t gap = 0;
        while (heard + k + gap < int64_t(samples.size()) && quiet(heard + k + gap)) ++gap;
        return gap;
    }
    return -1;
}

}  // namespace sound_monitor
