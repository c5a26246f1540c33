// The four timer sounds, synthesised: a few bubbly bloops, a two-note bell
// chime, a tick and a lower tock, and a quick run of clock ticks. Every sound
// is mono 16-bit PCM at 44100 Hz, shorter than two seconds, normalised
// to a peak of about -6 dBFS, and the same bytes at every build.
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <utility>

#include "datagen.h"

namespace datagen {

namespace {

constexpr int kRate = 44100;
constexpr double kPeak = 0.5;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

using Signal = std::vector<double>;

std::size_t sample_at(double seconds) { return static_cast<std::size_t>(std::lround(seconds * kRate)); }

double peak_of(const Signal& signal) {
    double peak = 0.0;
    for (double v : signal) peak = std::max(peak, std::abs(v));
    return peak;
}

// Ramps the last `seconds` of `signal` down to silence, so a cut-off tail does not click.
Signal faded(Signal signal, double seconds) {
    const std::size_t length = std::min(signal.size(), sample_at(seconds));
    for (std::size_t i = 0; i < length; ++i)
        signal[signal.size() - 1 - i] *= static_cast<double>(i) / static_cast<double>(length);
    return signal;
}

// Adds `part` into `signal` from `start` seconds on, scaled so that its own peak is `level`.
void mix(Signal& signal, double start, Signal part, double level) {
    const double peak = peak_of(part);
    if (peak <= 0.0) return;
    const std::size_t offset = sample_at(start);
    if (signal.size() < offset + part.size()) signal.resize(offset + part.size(), 0.0);
    for (std::size_t i = 0; i < part.size(); ++i) signal[offset + i] += part[i] * level / peak;
}

// A bubble: a sine whose pitch glides up from `from` to `to` Hz over `glide`
// seconds, with a soft attack and an exponential decay of time constant `decay`.
Signal bloop(double from, double to, double glide, double decay) {
    Signal out(sample_at(decay * 8.0));
    double phase = 0.0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double frequency = from * std::pow(to / from, std::min(t / glide, 1.0));
        phase += kTwoPi * frequency / kRate;
        const double attack = t < 0.004 ? std::sin(0.5 * std::numbers::pi * t / 0.004) : 1.0;
        out[i] = attack * std::exp(-t / decay) * std::sin(phase);
    }
    return faded(std::move(out), decay);
}

// A struck bell: inharmonic partials relative to the strike note `nominal`, the
// lower ones ringing longer.
Signal bell(double nominal, double length) {
    struct Partial {
        double ratio, level, decay;
    };
    static constexpr Partial partials[] = {
        {0.25, 0.30, 1.10},   // hum
        {0.50, 0.45, 0.80},   // prime
        {0.595, 0.35, 0.60},  // tierce
        {0.753, 0.20, 0.45},  // quint
        {1.00, 1.00, 0.55},   // nominal
        {1.257, 0.30, 0.30}, {1.331, 0.22, 0.26}, {1.506, 0.18, 0.20}, {2.03, 0.10, 0.12},
    };
    Signal out(sample_at(length));
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double attack = std::min(t / 0.002, 1.0);
        double value = 0.0;
        for (const Partial& p : partials)
            value += p.level * std::exp(-t / p.decay) * std::sin(kTwoPi * nominal * p.ratio * t);
        out[i] = attack * value;
    }
    return faded(std::move(out), 0.05);
}

// A click: a short burst of noise, from a fixed seed, ringing through a few
// two-pole resonators, each given as its frequency and decay time constant.
struct Resonance {
    double frequency, decay, level;
};

Signal click(std::initializer_list<Resonance> resonances, std::uint32_t seed) {
    Signal burst(sample_at(0.004));
    for (std::size_t i = 0; i < burst.size(); ++i) {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        const double noise = static_cast<double>(seed) / 2147483648.0 - 1.0;
        burst[i] = noise * std::exp(-static_cast<double>(i) / (0.0005 * kRate));
    }
    Signal out(sample_at(0.060), 0.0);
    for (const Resonance& r : resonances) {
        const double radius = std::exp(-1.0 / (r.decay * kRate));
        const double a1 = 2.0 * radius * std::cos(kTwoPi * r.frequency / kRate);
        const double a2 = -radius * radius;
        const double gain = (1.0 - radius) * r.level;
        double y1 = 0.0, y2 = 0.0;
        for (std::size_t i = 0; i < out.size(); ++i) {
            const double x = i < burst.size() ? burst[i] : 0.0;
            const double y = x + a1 * y1 + a2 * y2;
            y2 = y1;
            y1 = y;
            out[i] += gain * y;
        }
    }
    return faded(std::move(out), 0.015);
}

Signal tick(std::uint32_t seed) { return click({{3200, 0.0025, 1.0}, {5400, 0.0015, 0.8}}, seed); }

Signal tock(std::uint32_t seed) {
    return click({{1050, 0.0050, 1.0}, {1800, 0.0030, 0.6}, {320, 0.0080, 0.5}}, seed);
}

Signal sharp_tick(std::uint32_t seed) {
    return click({{4300, 0.0012, 1.0}, {2600, 0.0020, 0.7}, {7200, 0.0008, 0.6}}, seed);
}

Signal bubble_gum() {
    Signal s;
    mix(s, 0.00, bloop(380, 820, 0.060, 0.035), 1.0);
    mix(s, 0.16, bloop(520, 1100, 0.050, 0.030), 0.8);
    mix(s, 0.30, bloop(300, 700, 0.070, 0.040), 0.9);
    mix(s, 0.50, bloop(450, 980, 0.055, 0.032), 0.7);
    return s;
}

Signal clock_chime() {
    Signal s;
    mix(s, 0.00, bell(659.3, 1.60), 1.0);  // E5
    mix(s, 0.50, bell(523.3, 1.10), 1.0);  // C5
    return s;
}

Signal tick_tock() {
    Signal s;
    mix(s, 0.00, tick(0x1234567u), 1.0);
    mix(s, 0.50, tock(0x7654321u), 1.0);
    s.resize(sample_at(0.60), 0.0);
    return s;
}

Signal ticking_clock() {
    Signal s;
    for (int i = 0; i < 6; ++i) mix(s, 0.15 * i, sharp_tick(0x2468ACEu + i), i % 2 ? 0.85 : 1.0);
    s.resize(sample_at(0.85), 0.0);
    return s;
}

const std::map<std::string, std::function<Signal()>, std::less<>>& sounds() {
    static const std::map<std::string, std::function<Signal()>, std::less<>> all = {
        {"bubble_gum", bubble_gum},
        {"clock_chime", clock_chime},
        {"tick_tock", tick_tock},
        {"ticking_clock", ticking_clock},
    };
    return all;
}

// Silence after the sound: the players drop the last tenth of a second or
// two of a file, which would cut off the end of the sound itself.
constexpr double kTrailingSilence = 0.25;

// Normalises to kPeak, fades the last 20 ms out, adds the trailing silence and
// wraps the samples in a WAV file.
Bytes wav_file(const Signal& sound) {
    Signal signal = faded(sound, 0.020);
    signal.resize(signal.size() + sample_at(kTrailingSilence), 0.0);
    const double peak = peak_of(signal);
    Bytes out;
    const auto data_size = static_cast<std::uint32_t>(signal.size() * 2);
    // The chunk tags byte by byte: GCC 12 wrongly reports an inserted list
    // as an overflow in optimised builds.
    const auto tag = [&out](std::string_view text) {
        for (const char c : text) out.push_back(static_cast<std::uint8_t>(c));
    };
    tag("RIFF");
    put_u32(out, 36 + data_size);
    tag("WAVEfmt ");
    put_u32(out, 16);
    put_u16(out, 1);  // PCM
    put_u16(out, 1);  // mono
    put_u32(out, kRate);
    put_u32(out, kRate * 2);
    put_u16(out, 2);
    put_u16(out, 16);
    tag("data");
    put_u32(out, data_size);
    const double gain = peak > 0.0 ? kPeak / peak : 0.0;
    for (double sample : signal) {
        const auto value =
            static_cast<std::int16_t>(std::lround(std::clamp(sample * gain, -1.0, 1.0) * 32767));
        put_u16(out, static_cast<std::uint16_t>(value));
    }
    return out;
}

}  // namespace

const std::vector<std::string>& sound_names() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        for (const auto& entry : sounds()) all.push_back(entry.first);
        return all;
    }();
    return names;
}

Bytes make_sound(std::string_view name) {
    const auto found = sounds().find(name);
    return found == sounds().end() ? Bytes{} : wav_file(found->second());
}

}  // namespace datagen
