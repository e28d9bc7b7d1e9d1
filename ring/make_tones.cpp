// ring/make_tones.cpp — synthesises the station's tones, and the factory tests' test tone, into
// their folders (run by the build).
//
// Ring tones (the selectable ones) start and end in silence so that they loop without a
// click; system sounds are short.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "wav.h"

namespace {

// Samples per second. Every time in this program is multiplied by it to find a sample index, and
// Write puts it into the WAV header, so pitch and length stay right if it changes.
constexpr int kRate = 16000;
constexpr double kTau = 2 * std::numbers::pi;

// One decaying sine of a struck sound. Struck adds up the partials of a timbre, each with its own
// decay.
struct Partial {
    double ratio;  // of the note's frequency
    double level;  // relative amplitude
    double decay;  // e-folding time in seconds
};

using Timbre = std::vector<Partial>;
// In each timbre the higher partials die away sooner, so a note starts bright and ends close to
// its fundamental.
const Timbre kBell = {{1.0, 1.0, 0.9}, {2.0, 0.45, 0.5}, {3.0, 0.2, 0.3}, {4.2, 0.12, 0.2}};
const Timbre kBar = {{1.0, 1.0, 0.25}, {3.93, 0.35, 0.08}, {9.7, 0.1, 0.03}};  // xylophone bar
const Timbre kGong = {
    {1.0, 1.0, 2.2}, {1.48, 0.6, 1.8}, {2.02, 0.45, 1.5}, {2.63, 0.3, 1.1}, {3.2, 0.2, 0.8}};
const Timbre kChime = {{1.0, 1.0, 0.6}, {2.76, 0.3, 0.35}, {5.4, 0.1, 0.15}};
const Timbre kSoft = {{1.0, 1.0, 0.25}, {2.0, 0.2, 0.15}};

// Equal temperament: twelve semitones double the frequency. 0 gives 440 Hz, 3 about 523 Hz, 12
// gives 880 Hz and -12 gives 220 Hz.
double Note(int semitonesFromA4) {
    return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0);
}

// A mono mixing buffer. Sounds are added on top of each other as doubles, with no limit on the
// sum, and Finish then scales the whole track to a fixed peak. So only the ratio between levels
// within one track matters: the level of a lone sound drops out.
class Track {
public:
    // The length is fixed here, and sounds that run past it are cut: 0.25 s gives 4000 samples.
    explicit Track(double seconds) : samples_(static_cast<std::size_t>(seconds * kRate), 0.0) {}

    // Adds a struck note that rings to the end of the track, as it has no length of its own. A
    // start beyond the end adds nothing; `at` must not be negative, since it becomes an unsigned
    // index.
    void Struck(double at, double freq, const Timbre& timbre, double level) {
        const auto start = static_cast<std::size_t>(at * kRate);
        for (std::size_t i = start; i < samples_.size(); ++i) {
            const double t = static_cast<double>(i - start) / kRate;
            // A 4 ms rise, 64 samples, softens the onset.
            const double attack = std::min(1.0, t / 0.004);
            double v = 0;
            for (const Partial& p : timbre)
                v += p.level * std::exp(-t / p.decay) * std::sin(kTau * freq * p.ratio * t);
            samples_[i] += level * attack * v;
        }
    }

    // A steady tone from `at` for `length` seconds with soft edges; freq may vary with time.
    void Held(double at, double length, const std::function<double(double)>& freq, double level) {
        const auto start = static_cast<std::size_t>(at * kRate);
        // Clamped to the buffer, so a tone longer than the track is cut off instead of writing
        // past the end.
        const auto end = std::min(samples_.size(), static_cast<std::size_t>((at + length) * kRate));
        double phase = 0;
        for (std::size_t i = start; i < end; ++i) {
            const double t = static_cast<double>(i - start) / kRate;
            // Rises over the first 10 ms and falls over the last 10 ms. With a length of 0.12 s, t
            // = 0.115 gives an edge of 0.5.
            const double edge = std::min({1.0, t / 0.01, (length - t) / 0.01});
            // The phase is summed step by step because freq may change. Computing it as freq(t) *
            // t would make the wave jump whenever the frequency switches, which is heard as a
            // click.
            phase += kTau * freq(t) / kRate;
            samples_[i] += level * std::max(0.0, edge) * std::sin(phase);
        }
    }

    // Adds a burst of noise that dies away. The seed is fixed, so each build yields the same
    // samples and each click in a track starts with the same noise.
    void Click(double at, double length, double level) {
        std::uint32_t noise = 0x12345678;
        const auto start = static_cast<std::size_t>(at * kRate);
        const auto end = std::min(samples_.size(), static_cast<std::size_t>((at + length) * kRate));
        for (std::size_t i = start; i < end; ++i) {
            // A linear congruential generator; the unsigned arithmetic wraps modulo 2^32 by
            // design.
            noise = noise * 1664525U + 1013904223U;
            const double t = static_cast<double>(i - start) / kRate;
            // The upper 24 bits, 0 to 2^24 - 1, divided by 2^23 and shifted down, give values from
            // -1 to just under 1.
            const double white = static_cast<double>(noise >> 8) / (1 << 23) - 1.0;
            // The decay time is a fifth of the length, so the burst is down to e^-5, below 1 %,
            // where it is cut.
            samples_[i] += level * std::exp(-t / (length / 5)) * white;
        }
    }

    // Scales to a peak of `peak`, fades the last 50 ms to silence.
    std::vector<std::int16_t> Finish(double peak) const {
        // Starts just above zero so that a silent track does not divide by zero.
        double top = 1e-9;
        for (double s : samples_) top = std::max(top, std::abs(s));
        std::vector<std::int16_t> out(samples_.size());
        const std::size_t fade = kRate / 20;
        for (std::size_t i = 0; i < out.size(); ++i) {
            // With a top of 1.2 and a peak of 0.8, a sample of 0.6 becomes 0.4 and is stored as
            // 13107. The peak must not exceed 1, or the 16-bit value would overflow.
            double v = samples_[i] / top * peak;
            // Counts down to 1 at the last sample, which is therefore scaled by 1/800. A track
            // shorter than 800 samples is under the fade from its start.
            const std::size_t left = out.size() - i;
            if (left < fade) v *= static_cast<double>(left) / fade;
            out[i] = static_cast<std::int16_t>(std::lround(v * 32767));
        }
        return out;
    }

private:
    std::vector<double> samples_;
};

// Writes the samples as a 16-bit WAV file and repeats each one for every channel, so a stereo file
// carries the same sound on both sides.
bool Write(const std::string& path, const std::vector<std::int16_t>& mono, int channels) {
    std::vector<std::uint8_t> data;
    data.reserve(mono.size() * 2 * channels);
    for (std::size_t i = 0; i < mono.size(); ++i) {
        for (int c = 0; c < channels; ++c) {
            // Low byte first, as WAV requires, whatever the byte order of the build machine: -2
            // (0xFFFE) is stored as FE FF.
            data.push_back(static_cast<std::uint8_t>(mono[i] & 0xFF));
            data.push_back(static_cast<std::uint8_t>((mono[i] >> 8) & 0xFF));
        }
    }
    // The header holds the size of the data, so the data is built before it.
    const auto header = WavMakeHeader(WavFormat{kRate, static_cast<std::uint16_t>(channels), 16},
                                      static_cast<std::uint32_t>(data.size()));
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    // A failed open or write leaves the stream in a failed state, so this one test covers the
    // steps above.
    return static_cast<bool>(out);
}

// A file to produce. `make` is a function, so a tone is synthesised only when WriteAll reaches it.
struct Tone {
    const char* name;
    int channels;
    std::function<std::vector<std::int16_t>()> make;
};

const std::vector<Tone>& Tones() {
    static const std::vector<Tone> tones = {
        {"Tinkerbell.wav", 1,
         [] {  // a sparkling run up and back
             Track t(2.6);
             const int run[] = {3, 7, 10, 15, 19, 22, 27, 22, 19, 15};
             // The last note falls at 0.02 + 9 * 0.13 = 1.19 s, which leaves about 1.4 s for it to
             // ring out.
             for (int i = 0; i < 10; ++i) t.Struck(0.02 + i * 0.13, Note(run[i]), kBell, 0.6);
             return t.Finish(0.8);
         }},
        {"Gong.wav", 1,
         [] {
             Track t(3.0);
             t.Struck(0.02, 196.0, kGong, 1.0);  // G3: low, yet within a small loudspeaker's range
             return t.Finish(0.85);
         }},
        {"Echo.wav", 1,
         [] {  // a call answered by its own echoes
             Track t(2.8);
             for (int e = 0; e < 4; ++e) {
                 // The pair of notes comes at 0.02, 0.62, 1.22 and 1.82 s with levels 1, 0.5, 0.25
                 // and 0.125.
                 const double at = 0.02 + e * 0.6, level = std::pow(0.5, e);
                 t.Struck(at, Note(7), kChime, level);
                 t.Struck(at + 0.18, Note(12), kChime, level);
             }
             return t.Finish(0.8);
         }},
        {"Xylophon.wav", 1,
         [] {
             Track t(2.2);
             const int tune[] = {3, 5, 7, 8, 10, 8, 7, 3, 10, 15};
             // The added 12 lifts the tune by an octave: 3 becomes 15, about 1047 Hz.
             for (int i = 0; i < 10; ++i) t.Struck(0.02 + i * 0.17, Note(tune[i] + 12), kBar, 0.7);
             return t.Finish(0.85);
         }},
        {"SoundLogo.wav", 1,
         [] {
             Track t(2.5);
             const int logo[] = {-2, 3, 7, 10};
             for (int i = 0; i < 4; ++i) t.Struck(0.02 + i * 0.22, Note(logo[i] + 12), kChime, 0.6);
             return t.Finish(0.8);
         }},
        {"ringtone1.wav", 1,
         [] {  // two trills, like a telephone
             Track t(3.0);
             // Within each trill the pitch changes every 25 ms between 660 and 880 Hz, which makes
             // eight full cycles in 0.4 s.
             for (double at : {0.05, 0.6})
                 t.Held(
                     at, 0.4, [](double s) { return std::fmod(s, 0.05) < 0.025 ? 660.0 : 880.0; }, 0.5);
             return t.Finish(0.75);
         }},
        {"OpenDoor.wav", 1,
         [] {
             Track t(0.8);
             t.Struck(0.01, Note(3), kChime, 0.6);
             t.Struck(0.16, Note(10), kChime, 0.6);
             return t.Finish(0.8);
         }},
        {"Snapshot.wav", 1,
         [] {  // shutter: two short clicks
             Track t(0.25);
             t.Click(0.005, 0.04, 1.0);
             t.Click(0.09, 0.06, 0.7);
             return t.Finish(0.7);
         }},
        {"doorbell.wav", 1,
         [] {  // ding-dong
             Track t(1.8);
             t.Struck(0.02, Note(7), kBell, 0.7);
             t.Struck(0.55, Note(3), kBell, 0.7);
             return t.Finish(0.85);
         }},
        {"message_master_mono.wav", 1,
         [] {
             Track t(0.7);
             t.Struck(0.01, Note(10), kSoft, 0.6);
             t.Struck(0.14, Note(15), kSoft, 0.6);
             return t.Finish(0.7);
         }},
        {"AlarmClock.wav", 1,
         [] {  // four beeps
             Track t(2.0);
             // The last beep ends at 0.92 s; the silence up to 2 s is the pause between groups
             // when the file loops.
             for (int i = 0; i < 4; ++i)
                 t.Held(
                     0.05 + i * 0.25, 0.12, [](double) { return 1000.0; }, 0.5);
             return t.Finish(0.7);
         }},
        {"01_notice_master_stereo.wav", 2,
         [] {
             Track t(0.6);
             t.Struck(0.01, Note(15), kChime, 0.6);
             return t.Finish(0.6);
         }},
        {"02b_warn_master_stereo.wav", 2,
         [] {
             Track t(0.7);
             t.Held(
                 0.01, 0.18, [](double) { return Note(2); }, 0.5);
             t.Held(
                 0.25, 0.25, [](double) { return Note(-3); }, 0.5);
             return t.Finish(0.65);
         }},
        {"ringback_Du.wav", 1,
         [] {  // one second of 425 Hz; the player repeats it every 5 s
             // The extra 50 ms keeps the fade in Finish behind the tone, so the full second sounds
             // at an even level.
             Track t(1.05);
             t.Held(
                 0.0, 1.0, [](double) { return 425.0; }, 0.5);
             return t.Finish(0.5);
         }},
        {"Alarm.wav", 1,
         [] {  // siren
             Track t(3.0);
             // The pitch starts at 500 Hz, reaches 1200 Hz after 0.725 s and is back at 500 Hz
             // after 1.45 s, so 2.9 s holds two whole sweeps.
             t.Held(
                 0.02, 2.9, [](double s) { return 850.0 + 350.0 * std::sin(kTau * s / 1.45 - kTau / 4); },
                 0.6);
             return t.Finish(0.85);
         }},
        {"Touch_master.wav", 1,
         [] {
             Track t(0.06);
             t.Struck(0.0, 2000.0, {{1.0, 1.0, 0.008}}, 0.5);
             return t.Finish(0.5);
         }},
    };
    return tones;
}

// The factory tests' sounds, beside the test programs.
const std::vector<Tone>& TestTones() {
    static const std::vector<Tone> tones = {
        {"1k-16k16bit.wav", 1,
         [] {  // 1 kHz for 5 s: a whole number of periods, so that its loop runs on evenly
             Track t(5.0);
             t.Held(
                 0.0, 5.0, [](double) { return 1000.0; }, 0.5);
             return t.Finish(0.5);
         }},
    };
    return tones;
}

// Stops at the first file that fails; those written before it stay. The folder must exist, because
// opening a file does not create it.
bool WriteAll(const std::string& dir, const std::vector<Tone>& tones) {
    for (const Tone& tone : tones) {
        if (!Write(dir + "/" + tone.name, tone.make(), tone.channels)) {
            std::fprintf(stderr, "make_tones: cannot write %s\n", tone.name);
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_tones RING_DIR TEST_DIR\n");
        return 2;
    }
    // The test tones are written only if all ring tones were. The exit code is 0 on success, 1 for
    // a failed write and 2 for wrong arguments.
    return WriteAll(argv[1], Tones()) && WriteAll(argv[2], TestTones()) ? 0 : 1;
}
