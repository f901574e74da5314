/*
 * Makes a clip by summing synthesised sound into one float buffer. The constructor sizes the
 * buffer by how the ends meet; the generators then add to what is there, drawing on wave tables,
 * envelopes and filtered noise. take folds the tail if there is one and moves the buffer out, and
 * done scales what take returns, so one of the two comes last, and once.
 */
#include "window/audio/ClipBuilder.h"

#include <algorithm>
#include <cmath>

namespace window {

namespace {
constexpr double kTau = 6.283185307179586;
constexpr std::size_t kTableSize = 4096;
}  // namespace

ClipBuilder::Wave::Wave(std::initializer_list<std::pair<int, double>> harmonics)
    : Wave(std::vector<std::pair<int, double>>(harmonics)) {}

ClipBuilder::Wave::Wave(const std::vector<std::pair<int, double>>& harmonics) : table_(kTableSize + 1) {
  for (std::size_t i = 0; i < kTableSize; ++i) {
    const double phase = kTau * static_cast<double>(i) / kTableSize;
    double v = 0;
    for (const auto& [n, level] : harmonics) v += level * std::sin(n * phase);
    table_[i] = static_cast<float>(v);
  }
  // Repeats the first sample, so at() can read table_[i + 1] from the last step without wrapping.
  table_[kTableSize] = table_[0];
}

float ClipBuilder::Wave::at(double cycles) const {
  const double where = (cycles >= 0 && cycles < 1 ? cycles : cycles - std::floor(cycles)) * kTableSize;
  // A tiny negative phase such as -1e-20 rounds to a whole cycle, making `where` 4096; held at
  // step 4095 with a fraction of 1, it reads the repeated last entry.
  const auto i = std::min(static_cast<std::size_t>(where), kTableSize - 1);
  const auto frac = static_cast<float>(where - static_cast<double>(i));
  return table_[i] + (table_[i + 1] - table_[i]) * frac;
}

// The decay counts from t = 0, not from the attack's end, and the parts multiply. With attack 0.1,
// no decay, release 0.2 and length 1, both t = 0.05 and t = 0.9 give 0.5. note steps the same
// shape by hand, so a change here belongs there too.
double ClipBuilder::Envelope::at(double t, double length) const {
  if (t < 0 || t >= length) return 0;
  double v = attack > 0 ? std::min(1.0, t / attack) : 1.0;
  if (decay > 0) v *= std::exp(-t / decay);
  if (release > 0) v *= std::min(1.0, (length - t) / release);
  return v;
}

// The cap at 0.45 of the rate (21600 Hz at 48000) keeps w under half a turn. Dividing by a0 here
// spares operator() a division for each sample. `q` must be above zero.
ClipBuilder::Filter ClipBuilder::Filter::lowPass(double rate, double frequency, double q) {
  const double w = kTau * std::min(frequency, rate * 0.45) / rate, alpha = std::sin(w) / (2 * q),
               c = std::cos(w);
  const double a0 = 1 + alpha;
  Filter f;
  f.b0_ = (1 - c) / 2 / a0;
  f.b1_ = (1 - c) / a0;
  f.b2_ = f.b0_;
  f.a1_ = -2 * c / a0;
  f.a2_ = (1 - alpha) / a0;
  return f;
}

ClipBuilder::Filter ClipBuilder::Filter::highPass(double rate, double frequency, double q) {
  const double w = kTau * std::min(frequency, rate * 0.45) / rate, alpha = std::sin(w) / (2 * q),
               c = std::cos(w);
  const double a0 = 1 + alpha;
  Filter f;
  f.b0_ = (1 + c) / 2 / a0;
  f.b1_ = -(1 + c) / a0;
  f.b2_ = f.b0_;
  f.a1_ = -2 * c / a0;
  f.a2_ = (1 - alpha) / a0;
  return f;
}

ClipBuilder::Filter ClipBuilder::Filter::bandPass(double rate, double frequency, double q) {
  // A gain of one at the centre.
  const double w = kTau * std::min(frequency, rate * 0.45) / rate, alpha = std::sin(w) / (2 * q),
               c = std::cos(w);
  const double a0 = 1 + alpha;
  Filter f;
  f.b0_ = alpha / a0;
  f.b1_ = 0;
  f.b2_ = -alpha / a0;
  f.a1_ = -2 * c / a0;
  f.a2_ = (1 - alpha) / a0;
  return f;
}

double ClipBuilder::Filter::operator()(double x) {
  const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
  x2_ = x1_;
  x1_ = x;
  y2_ = y1_;
  y1_ = y;
  return y;
}

// A state of zero would stay zero for ever, which is why the constructor turns seed 0 into 1.
std::uint32_t ClipBuilder::Noise::next() {
  // xorshift32: quick, and plenty random for sound.
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  return state_;
}

double ClipBuilder::Noise::uniform() {
  // The top 24 bits over 2^24 reach at most 1 - 2^-24, so the result is never 1 itself.
  return static_cast<double>(next() >> 8) / static_cast<double>(1u << 24);
}

double ClipBuilder::Noise::white() {
  return uniform() * 2 - 1;
}

ClipBuilder::ClipBuilder(int rate, double seconds, Ends ends, double tail)
    : rate_(rate), frames_(static_cast<std::size_t>(std::lround(seconds * rate))), ends_(ends) {
  std::size_t extra = 0;
  // take blends the tail over the start, so it may not outrun the clip. At 48000, 1.5 seconds with
  // a 0.2 second tail gives 72000 + 9600 samples.
  if (ends == Ends::Fold) extra = std::min(frames_, static_cast<std::size_t>(std::lround(tail * rate)));
  samples_.assign(frames_ + extra, 0.0f);
}

std::size_t ClipBuilder::frameAt(double seconds) const {
  return static_cast<std::size_t>(std::lround(std::max(seconds, 0.0) * rate_));
}

void ClipBuilder::add(std::size_t i, double value) {
  if (ends_ == Ends::Wrap && frames_ > 0) i %= frames_;
  if (i < samples_.size()) samples_[i] += static_cast<float>(value);
}

void ClipBuilder::note(double start, double length, double frequency, double level, const Envelope& envelope,
                       const Wave& wave, double glide, double vibrato) {
  const auto count = static_cast<std::size_t>(length * rate_);
  // Everything steps by a sum or a factor a sample, and the index wraps by a compare: the music
  // alone is millions of note samples, made while the window opens.
  std::size_t at = frameAt(start);
  if (ends_ == Ends::Wrap && frames_ > 0) at %= frames_;
  // The count-th root of `glide`, so that count multiplications bring the pitch to the full ratio;
  // the max avoids dividing by zero for an empty note.
  const double glideStep =
      glide != 1.0 ? std::pow(glide, 1.0 / static_cast<double>(std::max<std::size_t>(count, 1))) : 1.0;
  const double decayStep = envelope.decay > 0 ? std::exp(-1.0 / (envelope.decay * rate_)) : 1.0;
  const double attack = envelope.attack * rate_, release = envelope.release * rate_;
  // The vibrato's sine as a turning phasor.
  const double turn = kTau * 5.5 / rate_, c = std::cos(turn), s = std::sin(turn);
  double wobbleX = 1, wobbleY = 0;
  double cycles = 0, f = frequency / rate_, decayed = level;
  for (std::size_t i = 0; i < count; ++i) {
    // An open or folded clip ends the note here; a wrapped one carries on from sample 0, and a
    // note longer than the clip laps over itself.
    if (at >= samples_.size()) {
      if (ends_ != Ends::Wrap || frames_ == 0) break;
      at = 0;
    }
    const auto n = static_cast<double>(i);
    double shape = 1.0;
    if (n < attack) shape = n / attack;
    const double left = static_cast<double>(count) - n;
    if (left < release) shape *= left / release;
    samples_[at++] += static_cast<float>(decayed * shape * wave.at(cycles));
    double step = f;
    if (vibrato != 0.0) {
      step *= 1.0 + vibrato * wobbleY;
      // Both new coordinates need the old pair, so x is stored only after wobbleY is worked out.
      const double x = wobbleX * c - wobbleY * s;
      wobbleY = wobbleX * s + wobbleY * c;
      wobbleX = x;
    }
    cycles += step;
    if (cycles >= 1.0) cycles -= 1.0;
    f *= glideStep;
    decayed *= decayStep;
  }
}

void ClipBuilder::strike(double start, double length, double frequency, double level, double decay,
                         std::initializer_list<std::pair<double, double>> partials) {
  const std::size_t first = frameAt(start);
  const auto count = static_cast<std::size_t>(length * rate_);
  const Envelope envelope{0.004, decay, 0.005};
  for (std::size_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / rate_;
    double v = 0;
    for (const auto& [ratio, partLevel] : partials) {
      // Partials too near half the sample rate are left out, as higher ones would fold back as
      // false lower tones.
      if (frequency * ratio < rate_ * 0.45) v += partLevel * std::sin(kTau * frequency * ratio * t);
    }
    add(first + i, level * envelope.at(t, length) * v);
  }
}

// The filter is a copy, so the caller's keeps its own history, while the noise is shared and runs
// on: two bursts in a row get different samples.
void ClipBuilder::burst(double start, double length, double level, const Envelope& envelope, Filter filter,
                        Noise& noise) {
  const std::size_t first = frameAt(start);
  const auto count = static_cast<std::size_t>(length * rate_);
  for (std::size_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / rate_;
    add(first + i, level * envelope.at(t, length) * filter(noise.white()));
  }
}

// At 1.5 seconds, 100 Hz makes 150 whole periods and loops smoothly; 100.5 Hz makes 150.75 and
// would jump at the seam. A fold's tail gets the tone too.
void ClipBuilder::hold(double frequency, double level, const Wave& wave) {
  for (std::size_t i = 0; i < samples_.size(); ++i) {
    samples_[i] += static_cast<float>(level * wave.at(frequency * static_cast<double>(i) / rate_));
  }
}

void ClipBuilder::mix(const std::vector<float>& other, double level) {
  const std::size_t n = std::min(frames_, other.size());
  for (std::size_t i = 0; i < n; ++i) samples_[i] += static_cast<float>(other[i] * level);
}

std::vector<float> ClipBuilder::take() {
  if (ends_ == Ends::Fold) {
    // The tail, which runs on from the last sample, fades out over the start as the start fades in:
    // equal power, as the two are unrelated sound.
    const std::size_t tail = samples_.size() - frames_;
    for (std::size_t i = 0; i < tail; ++i) {
      // w runs from nearly 0 to nearly a quarter turn, so the first sample is almost wholly the
      // one written just after the clip's last.
      const double w = (static_cast<double>(i) + 0.5) / static_cast<double>(tail) * (kTau / 4);
      samples_[i] = static_cast<float>(samples_[i] * std::sin(w) + samples_[frames_ + i] * std::cos(w));
    }
    samples_.resize(frames_);
  }
  return std::move(samples_);
}

std::vector<float> ClipBuilder::done(float peak) {
  std::vector<float> out = take();
  float loudest = 0;
  for (float s : out) loudest = std::max(loudest, std::abs(s));
  // Silence is left alone, as scaling it would divide by zero. Otherwise quiet clips are raised as
  // well as loud ones lowered: a loudest sample of 2 with a peak of 0.6 scales by 0.3.
  if (loudest > 0) {
    for (float& s : out) s *= peak / loudest;
  }
  return out;
}

}  // namespace window
