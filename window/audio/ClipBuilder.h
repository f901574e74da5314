#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace window {

// The samples of one clip being made at the output's rate: notes, tones and noise laid into a buffer.
// How the clip's ends meet decides how a sound past its end is kept:
// - Open: a one-shot; whatever runs past the end is dropped.
// - Wrap: a loop whose sounds go on round its end (a note still ringing at the end is heard again at
//   the start), so the loop is one seamless turn of a piece that never stops.
// - Fold: a loop of a sound with no period (noise, rumble): the recipe writes `tail` seconds past the
//   end, and that tail is crossfaded over the start, so the last sample leads on to the first.
class ClipBuilder {
 public:
  enum class Ends { Open, Wrap, Fold };

  // One cycle of a waveform made of harmonics (whole multiples of the fundamental, with levels),
  // looked up by phase: as cheap per sample whatever the number of harmonics.
  class Wave {
   public:
    Wave(std::initializer_list<std::pair<int, double>> harmonics);
    explicit Wave(const std::vector<std::pair<int, double>>& harmonics);
    // The waveform `cycles` periods in (any real number, negative too).
    float at(double cycles) const;

   private:
    std::vector<float> table_;
  };

  // A note's level over its length: a linear rise over `attack`, then an exponential fall with the
  // time constant `decay` (0 holds it steady), and a fall to nothing over the last `release`.
  struct Envelope {
    double attack = 0.004;
    double decay = 0.0;
    double release = 0.005;
    double at(double t, double length) const;
  };

  // A biquad filter (the usual second-order sections), run a sample at a time.
  class Filter {
   public:
    static Filter lowPass(double rate, double frequency, double q = 0.707);
    static Filter highPass(double rate, double frequency, double q = 0.707);
    static Filter bandPass(double rate, double frequency, double q);
    double operator()(double x);

   private:
    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
  };

  // White noise from a fixed seed, so a clip is the same on every run.
  class Noise {
   public:
    explicit Noise(std::uint32_t seed) : state_(seed ? seed : 1u) {}
    double white();    // -1 to 1
    double uniform();  // 0 to 1
    std::uint32_t next();

   private:
    std::uint32_t state_;
  };

  ClipBuilder(int rate, double seconds, Ends ends = Ends::Open, double tail = 0.0);

  int rate() const { return rate_; }
  // Samples of the clip itself; a folded clip's buffer holds its tail beyond these.
  std::size_t frames() const { return frames_; }
  std::size_t buffered() const { return samples_.size(); }
  double seconds() const { return static_cast<double>(frames_) / rate_; }
  std::size_t frameAt(double seconds) const;

  // Adds `value` at sample `i`: round the end of a wrapped clip, dropped past the buffer otherwise.
  void add(std::size_t i, double value);
  float& operator[](std::size_t i) { return samples_[i]; }

  // A note of `wave` from `start` for `length` seconds at `frequency`, shaped by `envelope`;
  // `glide` the ratio its pitch slides to by the end (1 stays), `vibrato` a slow wobble of pitch
  // (depth as a ratio, at 5.5 Hz).
  void note(double start, double length, double frequency, double level, const Envelope& envelope,
            const Wave& wave, double glide = 1.0, double vibrato = 0.0);
  // A struck note whose partials need not be harmonics (a bell), each a sine: for short notes.
  void strike(double start, double length, double frequency, double level, double decay,
              std::initializer_list<std::pair<double, double>> partials = {{1.0, 1.0}});
  // Noise through `filter` from `start` for `length` seconds, shaped by `envelope`.
  void burst(double start, double length, double level, const Envelope& envelope, Filter filter,
             Noise& noise);
  // A steady tone over the whole clip: whole periods when its frequency fits the clip's length.
  void hold(double frequency, double level, const Wave& wave);

  // Adds `other` sample by sample (as far as the clip goes), times `level`: a part made with ends
  // of its own, such as a folded noise under a wrapped tone.
  void mix(const std::vector<float>& other, double level = 1.0);

  // The finished clip (a fold made) as it stands, and scaled so its loudest sample is `peak`.
  std::vector<float> take();
  std::vector<float> done(float peak);

 private:
  int rate_;
  std::size_t frames_;
  Ends ends_;
  std::vector<float> samples_;
};

}  // namespace window
