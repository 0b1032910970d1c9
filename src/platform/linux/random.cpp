/*
 * Fills a buffer from getrandom, looping until it is full.
 */
#include "platform/random.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sys/random.h>

namespace nolt::platform {

void fill_random(std::span<unsigned char> out) {
    std::size_t done = 0;
    while (done < out.size()) {
        // May deliver less than asked: if 600 of 1000 bytes arrive, the next round asks for 400 at
        // offset 600.
        const ssize_t n = getrandom(out.data() + done, out.size() - done, 0);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno != EINTR) {
            std::fputs("NOLT: the system random generator failed\n", stderr);
            std::abort();
        }
    }
}

}  // namespace nolt::platform
