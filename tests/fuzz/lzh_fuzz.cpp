// The LZH reader fed arbitrary bytes: it may refuse them (QrtError) but
// must never read outside them, loop or fault. An entry for libFuzzer; the
// driver beside it runs it over seeded changes of archives of every header
// level when libFuzzer is not there.
#include "GuardedBytes.h"
#include "platform/Lzh.h"
#include "platform/QrtError.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    // an entry may decode to no more than this: far past any input here
    constexpr qint64 MaxEntry = 1 << 20;
    static GuardedBytes room(1 << 20);
    if (!room.ok() || size > room.capacity())
        return 0;
    try {
        Lzh::read(room.place(reinterpret_cast<const char *>(data), size), MaxEntry);
    } catch (const QrtError &) {
    }
    return 0;
}
