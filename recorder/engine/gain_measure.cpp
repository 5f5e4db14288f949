#include "recorder/engine/gain_measure.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <immintrin.h>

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

// Where AVX-512 runs: 32 interleaved samples a vector (even words left, odd words right).
// GCC 12's AVX-512 intrinsics start some results from an undefined vector on purpose.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
namespace wide {

#define SONVALE_AVX512 __attribute__((target("avx512f,avx512bw,avx512dq,avx512vl,fma"), always_inline)) inline

constexpr int Block = 32;
// 32-bit lane sums stay exact for 65536 blocks; they are flushed long before.
constexpr int BlocksPerFlush = 4096;

// Absolute values fit 16 bits unsigned (-32768 reads 32768). Each 32-bit lane holds one
// frame's left and right magnitudes; adding the lane as it stands sums left + 65536 x right,
// so only the right half needs a sum of its own, and the left sum is what remains.
SONVALE_AVX512 std::int64_t Sum(__m512i x) {
    const __m512i lo = _mm512_cvtepu32_epi64(_mm512_castsi512_si256(x));
    const __m512i hi = _mm512_cvtepu32_epi64(_mm512_extracti64x4_epi64(x, 1));
    return static_cast<std::int64_t>(_mm512_reduce_add_epi64(_mm512_add_epi64(lo, hi)));
}

struct Lanes {
    __m512i peak, both, right;
    SONVALE_AVX512 void clear() { peak = both = right = _mm512_setzero_si512(); }
    SONVALE_AVX512 void add(__m512i v) {
        const __m512i a = _mm512_abs_epi16(v);
        peak = _mm512_max_epu16(peak, a);
        both = _mm512_add_epi32(both, a);
        right = _mm512_add_epi32(right, _mm512_srli_epi32(a, 16));
    }
    SONVALE_AVX512 void flush(ChannelLevels &c) {
        const __m512i left = _mm512_sub_epi32(both, _mm512_slli_epi32(right, 16));
        c.sumLeft += Sum(left);
        c.sumRight += Sum(right);
        both = right = _mm512_setzero_si512();
    }
    SONVALE_AVX512 void finish(ChannelLevels &c) {
        flush(c);
        const __m512i mask = _mm512_set1_epi32(0xFFFF);
        const std::int32_t l = _mm512_reduce_max_epu32(_mm512_and_si512(peak, mask));
        const std::int32_t r = _mm512_reduce_max_epu32(_mm512_srli_epi32(peak, 16));
        c.peakLeft = std::max(c.peakLeft, l);
        c.peakRight = std::max(c.peakRight, r);
    }
};

// x multiplier \ 100 for 0 <= multiplier <= 32767, saturated. The product is exact in 32 bits
// and, below 2^24, as a float. Times the float just above 1/100 (1/100 x (1 + 7.1e-8)) it never
// rounds below a whole quotient, rounding being monotonic, and a quotient below 32768 with a
// fraction (at most .99) stays more than 0.007 short of the next whole number, where rounding
// moves it by less than 0.001: truncation gives the true quotient. Larger ones saturate.
struct Gain {
    __m512i left, right; // the multiplier in the words of one channel, 0 in the other
    __m512 hundredth;
    __m512i order;
    SONVALE_AVX512 explicit Gain(std::int32_t multiplier)
        : left(_mm512_set1_epi32(multiplier)), right(_mm512_set1_epi32(multiplier << 16)),
          hundredth(_mm512_set1_ps(std::nextafter(0.01f, 1.0f))),
          // The saturating pack leaves four left then four right words in each 128 bits.
          order(_mm512_broadcast_i32x4(_mm_setr_epi8(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15))) {
    }
    SONVALE_AVX512 __m512i quotient(__m512i product) const {
        return _mm512_cvttps_epi32(_mm512_mul_ps(_mm512_cvtepi32_ps(product), hundredth));
    }
    SONVALE_AVX512 __m512i operator()(__m512i x) const {
        const __m512i l = quotient(_mm512_madd_epi16(x, left));
        const __m512i r = quotient(_mm512_madd_epi16(x, right));
        return _mm512_shuffle_epi8(_mm512_packs_epi32(l, r), order);
    }
};

__attribute__((target("arch=x86-64-v4"))) ChannelLevels Measure(const std::int16_t *s, int frames) {
    const int n = frames * 2;
    int i = 0;
    ChannelLevels c;
    Lanes lanes;
    lanes.clear();
    while (i + Block <= n) {
        const int stop = std::min(n - (n - i) % Block, i + Block * BlocksPerFlush);
        for (; i < stop; i += Block) lanes.add(_mm512_loadu_si512(s + i));
        lanes.flush(c);
    }
    // The last part of a block is read with the missing words as silence, which adds nothing.
    if (i < n) lanes.add(_mm512_maskz_loadu_epi16(_bzhi_u32(~0u, static_cast<unsigned>(n - i)), s + i));
    lanes.finish(c);
    return c;
}

__attribute__((target("arch=x86-64-v4"))) ChannelLevels GainMeasure(std::int16_t *s, int frames,
                                                                    std::int32_t multiplier) {
    if (multiplier == 100) return Measure(s, frames);
    const Gain gain(multiplier);
    ChannelLevels c;
    Lanes lanes;
    lanes.clear();
    const int n = frames * 2;
    int i = 0;
    while (i + Block <= n) {
        const int stop = std::min(n - (n - i) % Block, i + Block * BlocksPerFlush);
        for (; i < stop; i += Block) {
            const __m512i v = gain(_mm512_loadu_si512(s + i));
            _mm512_storeu_si512(s + i, v);
            lanes.add(v);
        }
        lanes.flush(c);
    }
    if (i < n) {
        // Silence in the missing words stays silence and adds nothing.
        const __mmask32 k = _bzhi_u32(~0u, static_cast<unsigned>(n - i));
        const __m512i v = gain(_mm512_maskz_loadu_epi16(k, s + i));
        _mm512_mask_storeu_epi16(s + i, k, v);
        lanes.add(v);
    }
    lanes.finish(c);
    return c;
}

#undef SONVALE_AVX512

} // namespace wide
#pragma GCC diagnostic pop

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
    if (Wide && multiplier >= 0 && multiplier <= 32767) return wide::GainMeasure(s, frames, multiplier);
    if (multiplier < 0 || multiplier > 65535) {
        ApplyGain(s, static_cast<std::size_t>(frames) * 2, multiplier);
        return MeasureChannels(s, frames);
    }
    return portable::GainMeasure(s, frames, multiplier);
}

} // namespace engine
