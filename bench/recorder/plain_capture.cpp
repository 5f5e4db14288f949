// The plain capture client the recorder's CPU is compared with: it plays a WAV file's audio in
// real time as a sound card would record it, waking 5 times a second to read a fifth of a second
// and write it to a file, and ends on SIGTERM or SIGINT.
// Usage: plain_capture <programme.wav> <out.raw>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

namespace {

volatile std::sig_atomic_t stopRequested = 0;
void onSignal(int) { stopRequested = 1; }

// Moves in past the RIFF chunks up to the audio data.
bool SkipToData(std::FILE *in) {
    char riff[12];
    if (std::fread(riff, 1, sizeof riff, in) != sizeof riff || std::memcmp(riff, "RIFF", 4) != 0) return false;
    for (;;) {
        unsigned char head[8];
        if (std::fread(head, 1, sizeof head, in) != sizeof head) return false;
        const std::uint32_t size = head[4] | head[5] << 8 | head[6] << 16 | std::uint32_t(head[7]) << 24;
        if (std::memcmp(head, "data", 4) == 0) return true;
        if (std::fseek(in, long(size + (size & 1)), SEEK_CUR) != 0) return false;
    }
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: plain_capture <programme.wav> <out.raw>\n");
        return 2;
    }
    std::FILE *in = std::fopen(argv[1], "rb");
    if (!in || !SkipToData(in)) {
        std::fprintf(stderr, "plain_capture: %s is not a WAV file\n", argv[1]);
        return 1;
    }
    std::FILE *out = std::fopen(argv[2], "wb");
    if (!out) {
        std::fprintf(stderr, "plain_capture: cannot write %s\n", argv[2]);
        return 1;
    }
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
    constexpr int Wakes = 5;
    std::vector<char> block(44100 * 4 / Wakes);
    auto due = std::chrono::steady_clock::now();
    while (!stopRequested) {
        due += std::chrono::milliseconds(1000 / Wakes);
        std::this_thread::sleep_until(due);
        const std::size_t got = std::fread(block.data(), 1, block.size(), in);
        std::memset(block.data() + got, 0, block.size() - got);
        if (std::fwrite(block.data(), 1, block.size(), out) != block.size()) return 1;
        std::fflush(out);
    }
    std::fclose(out);
    std::fclose(in);
    return 0;
}
