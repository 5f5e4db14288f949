#include "recorder/engine/gain_measure.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

// The vector helpers below are always inlined: no call passes a vector, whatever the ABI.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace engine {

namespace {

template <typename Wide> void scale(std::int16_t *s, std::size_t n, Wide multiplier) {
    for (std::size_t i = 0; i < n; ++i) {
        const Wide v = static_cast<Wide>(s[i]) * multiplier / 100;
        s[i] = static_cast<std::int16_t>(std::clamp<Wide>(v, -32768, 32767));
    }
}

inline std::uint16_t Magnitude(std::int32_t x) {
    return static_cast<std::uint16_t>(x < 0 ? -x : x);
}

void MeasureTail(const std::int16_t *s, int from, int n, ChannelLevels &c) {
    for (int i = from; i < n; i += 2) {
        const std::int32_t l = Magnitude(s[i]), r = Magnitude(s[i + 1]);
        c.peakLeft = std::max(c.peakLeft, l);
        c.peakRight = std::max(c.peakRight, r);
        c.sumLeft += l;
        c.sumRight += r;
    }
}

// Where AVX-512 runs, explicit vectors of a whole register keep the lanes in registers.
// Elsewhere the compiler vectorises plain loops better than vectors wider than its registers.
namespace wide {

// Interleaved samples go through in vectors of 32 (even lanes left, odd lanes right), the
// peaks and sums held in vector values so that they stay in registers; absolute values fit
// 16 bits unsigned.
constexpr int Block = 32;
// 32-bit lane sums stay exact for 65536 blocks; they are flushed long before.
constexpr int BlocksPerFlush = 4096;

typedef std::int16_t I16 __attribute__((vector_size(Block * 2)));
typedef std::uint16_t U16 __attribute__((vector_size(Block * 2)));
typedef std::int32_t I32 __attribute__((vector_size(Block * 4)));
typedef std::uint32_t U32 __attribute__((vector_size(Block * 4)));
typedef float F32 __attribute__((vector_size(Block * 4)));

struct Lanes {
    U16 peak = {};
    U32 sum = {};

    __attribute__((always_inline)) void add(const I16 &v) {
        // -32768 stays -32768, which reads 32768 unsigned.
        const U16 a = reinterpret_cast<U16>(v < 0 ? -v : v);
        peak = a > peak ? a : peak;
        sum += __builtin_convertvector(a, U32);
    }
    void flush(ChannelLevels &c) {
        for (int j = 0; j < Block; j += 2) {
            c.sumLeft += sum[j];
            c.sumRight += sum[j + 1];
        }
        sum = U32{};
    }
    void finish(ChannelLevels &c) {
        flush(c);
        for (int j = 0; j < Block; j += 2) {
            c.peakLeft = std::max<std::int32_t>(c.peakLeft, peak[j]);
            c.peakRight = std::max<std::int32_t>(c.peakRight, peak[j + 1]);
        }
    }
};

__attribute__((always_inline)) inline I16 Load(const std::int16_t *s) {
    I16 v;
    std::memcpy(&v, s, sizeof v);
    return v;
}
__attribute__((always_inline)) inline void Store(std::int16_t *s, const I16 &v) {
    std::memcpy(s, &v, sizeof v);
}

// x multiplier \ 100 for 0 <= multiplier <= 65535, saturated. A product below 2^24 is exact as
// a float, and a quotient within 0.005 of the true one (a float has room for that below 65536)
// truncates to the true one once moved 0.005 away from zero: whole quotients stay whole.
// Larger products (at most 32768 x 65535, below 2^31) saturate whatever their rounding.
struct Gain {
    explicit Gain(std::int32_t multiplier) : factor(static_cast<float>(multiplier)) {}
    __attribute__((always_inline)) I16 operator()(const I16 &x) const {
        const F32 f = __builtin_convertvector(__builtin_convertvector(x, I32), F32) * factor;
        // 0.005 with the sign of f (for -0, whose quotient is 0 either way).
        const I32 sign = reinterpret_cast<I32>(f) & std::numeric_limits<std::int32_t>::min();
        const F32 q = f * 0.01f + reinterpret_cast<F32>(sign | std::bit_cast<std::int32_t>(0.005f));
        I32 r = __builtin_convertvector(q, I32);
        const I32 least = I32{} - 32768, most = I32{} + 32767;
        r = r < least ? least : r;
        r = r > most ? most : r;
        return __builtin_convertvector(r, I16);
    }
    float factor;
};

__attribute__((target("arch=x86-64-v4"))) ChannelLevels Measure(const std::int16_t *s, int frames) {
    const int n = frames * 2;
    int i = 0;
    ChannelLevels c;
    Lanes lanes;
    while (i + Block <= n) {
        const int stop = std::min(n - (n - i) % Block, i + Block * BlocksPerFlush);
        for (; i < stop; i += Block) lanes.add(Load(s + i));
        lanes.flush(c);
    }
    lanes.finish(c);
    MeasureTail(s, i, n, c);
    return c;
}

__attribute__((target("arch=x86-64-v4"))) ChannelLevels GainMeasure(std::int16_t *s, int frames,
                                                                    std::int32_t multiplier) {
    if (multiplier == 100) return Measure(s, frames);
    if (multiplier < 0 || multiplier > 65535) {
        ApplyGain(s, static_cast<std::size_t>(frames) * 2, multiplier);
        return Measure(s, frames);
    }
    const Gain gain(multiplier);
    ChannelLevels c;
    Lanes lanes;
    auto block = [&](std::int16_t * b) __attribute__((always_inline)) {
        const I16 v = gain(Load(b));
        Store(b, v);
        lanes.add(v);
    };
    const int n = frames * 2;
    int i = 0;
    while (i + Block <= n) {
        const int stop = std::min(n - (n - i) % Block, i + Block * BlocksPerFlush);
        for (; i < stop; i += Block) block(s + i);
        lanes.flush(c);
    }
    if (i < n) {
        // The last part of a block goes through the same lanes, padded with silence, which
        // stays silence and adds nothing.
        std::int16_t tail[Block] = {};
        std::memcpy(tail, s + i, static_cast<std::size_t>(n - i) * 2);
        block(tail);
        std::memcpy(s + i, tail, static_cast<std::size_t>(n - i) * 2);
    }
    lanes.finish(c);
    return c;
}

} // namespace wide

namespace portable {

// Blocks of interleaved samples (even lanes left, odd lanes right) of a fixed size let the
// compiler run the inner loops on vectors; absolute values fit 16 bits unsigned.
constexpr int Block = 64;
// 32-bit lane sums stay exact for 65536 blocks; they are flushed long before.
constexpr int BlocksPerFlush = 4096;

struct Lanes {
    std::uint16_t peak[Block] = {};
    std::uint32_t sum[Block] = {};

    void flush(ChannelLevels &c) {
        for (int j = 0; j < Block; j += 2) {
            c.sumLeft += sum[j];
            c.sumRight += sum[j + 1];
            sum[j] = sum[j + 1] = 0;
        }
    }
    void finish(ChannelLevels &c) {
        flush(c);
        for (int j = 0; j < Block; j += 2) {
            c.peakLeft = std::max<std::int32_t>(c.peakLeft, peak[j]);
            c.peakRight = std::max<std::int32_t>(c.peakRight, peak[j + 1]);
        }
    }
};

// x multiplier \ 100 for 0 <= multiplier <= 65535, saturated. Samples beyond limit saturate
// anyway, so they are clamped first; the product of the rest is exact as a float, and a
// quotient within 0.005 of the true one (a float has room for that below 65536) truncates
// to the true one once moved 0.005 away from zero: whole quotients stay whole.
struct Gain {
    explicit Gain(std::int32_t multiplier)
        : factor(static_cast<float>(multiplier)),
          limit(multiplier == 0 ? 32768 : std::min<std::int32_t>(32768, 3276900 / multiplier + 1)) {}
    std::int16_t operator()(std::int16_t x) const {
        const float f = static_cast<float>(std::clamp<std::int32_t>(x, -limit, limit)) * factor;
        const float q = f * 0.01f + (f < 0 ? -0.005f : 0.005f);
        return static_cast<std::int16_t>(
            std::clamp<std::int32_t>(static_cast<std::int32_t>(q), -32768, 32767));
    }
    float factor;
    std::int32_t limit;
};

__attribute__((target_clones("arch=x86-64-v3", "default"))) ChannelLevels Measure(const std::int16_t *s,
                                                                                  int frames) {
    const int n = frames * 2;
    int i = 0;
    ChannelLevels c;
    Lanes lanes;
    while (i + Block <= n) {
        const int stop = std::min(n - (n - i) % Block, i + Block * BlocksPerFlush);
        for (; i < stop; i += Block) {
            for (int j = 0; j < Block; ++j) {
                const std::uint16_t a = Magnitude(s[i + j]);
                lanes.peak[j] = std::max(lanes.peak[j], a);
                lanes.sum[j] += a;
            }
        }
        lanes.flush(c);
    }
    lanes.finish(c);
    MeasureTail(s, i, n, c);
    return c;
}

__attribute__((target_clones("arch=x86-64-v3", "default"))) ChannelLevels
GainMeasure(std::int16_t *s, int frames, std::int32_t multiplier) {
    if (multiplier == 100) return Measure(s, frames);
    if (multiplier < 0 || multiplier > 65535) {
        ApplyGain(s, static_cast<std::size_t>(frames) * 2, multiplier);
        return Measure(s, frames);
    }
    const Gain gain(multiplier);
    ChannelLevels c;
    Lanes lanes;
    auto block = [&](std::int16_t *b) {
        for (int j = 0; j < Block; ++j) {
            const std::int16_t v = gain(b[j]);
            b[j] = v;
            const std::uint16_t a = Magnitude(v);
            lanes.peak[j] = std::max(lanes.peak[j], a);
            lanes.sum[j] += a;
        }
    };
    const int n = frames * 2;
    int i = 0;
    while (i + Block <= n) {
        const int stop = std::min(n - (n - i) % Block, i + Block * BlocksPerFlush);
        for (; i < stop; i += Block) block(s + i);
        lanes.flush(c);
    }
    if (i < n) {
        // The last part of a block goes through the same lanes, padded with silence, which
        // stays silence and adds nothing.
        std::int16_t tail[Block] = {};
        std::memcpy(tail, s + i, static_cast<std::size_t>(n - i) * 2);
        block(tail);
        std::memcpy(s + i, tail, static_cast<std::size_t>(n - i) * 2);
    }
    lanes.finish(c);
    return c;
}

} // namespace portable

const bool Wide = __builtin_cpu_supports("x86-64-v4");

} // namespace

void ApplyGain(std::int16_t *samples, std::size_t count, std::int32_t multiplier) {
    if (multiplier == 100) return;
    // 32768 x 65535 still fits 32 bits; larger gains take the 64-bit path.
    if (multiplier >= -65535 && multiplier <= 65535)
        scale<std::int32_t>(samples, count, multiplier);
    else
        scale<std::int64_t>(samples, count, multiplier);
}

ChannelLevels MeasureChannels(const std::int16_t *s, int frames) {
    return Wide ? wide::Measure(s, frames) : portable::Measure(s, frames);
}

ChannelLevels GainAndMeasure(std::int16_t *s, int frames, std::int32_t multiplier) {
    if (multiplier < 0 || multiplier > 65535) {
        ApplyGain(s, static_cast<std::size_t>(frames) * 2, multiplier);
        return MeasureChannels(s, frames);
    }
    return Wide ? wide::GainMeasure(s, frames, multiplier) : portable::GainMeasure(s, frames, multiplier);
}

} // namespace engine
