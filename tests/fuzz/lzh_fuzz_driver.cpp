// Runs the LZH reader's fuzz entry over archives of every header level and
// method, each cut at every length of its headers, then over a fixed count
// of seeded changes (bytes changed, inserted, removed; cuts). Prints the
// closing count; a fault or an over-read ends the run (under ASan, or at the
// guard page).
#include "../platform/LzhFixtures.h"
#include "platform/Lzh.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

namespace {

using namespace LzhFixtures;

void feed(const QByteArray &bytes) {
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size()));
}

QByteArray text(int n, quint32 seed) {
    QRandomGenerator rng(seed);
    QByteArray out;
    while (out.size() < n)
        out += QByteArray::number(rng.bounded(100000)) + (rng.bounded(4) ? "," : "\r\n");
    return out.left(n);
}

std::vector<QByteArray> seeds() {
    const QByteArray end(1, '\0');
    Lzh::Entry a{QStringLiteral("DEDAVAZ.CSV"), text(3000, 1), {}};
    Lzh::Entry b{QStringLiteral("b.txt"), "b", {}};
    return {
        Lzh::build({a, b}),
        level0Entry("sub\\a.txt", "text") + end,
        level1Entry("-lh0-", "a.txt", "text", 'U', {QByteArray("\x54\x00\xF1\x53\x65", 5)}) + end,
        level1Entry("-lhd-", "proj/", "", 'U', {unixMode(040755)}) + level1Entry("-lh0-", "proj/a.txt", "x", 'M', {}) + end,
        level2Entry("proj\xFFSYS\xFF", "a.txt", "text", 1700000000) + end,
        level3Entry("a.txt", "text", 1700000000) + end,
        level1Entry("-lh5-", "a.txt", lh5TwoSymbols("mxm", 100), 'M', {}, 11) + end,
    };
}

QByteArray mutate(QByteArray b, QRandomGenerator &rng) {
    for (int k = int(rng.bounded(1, 4)); k > 0 && !b.isEmpty(); --k) {
        const qsizetype at = qsizetype(rng.bounded(quint32(b.size())));
        switch (rng.bounded(5)) {
        case 0: b[at] = char(b[at] ^ char(1u << rng.bounded(8))); break;
        case 1: b[at] = char(rng.bounded(256)); break;
        case 2: b.insert(at, char(rng.bounded(256))); break;
        case 3: b.remove(at, 1); break;
        default: b.truncate(at); break;
        }
    }
    return b;
}

}  // namespace

int main(int argc, char **argv) {
    const long rounds = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 20000;
    long runs = 0;
    const std::vector<QByteArray> all = seeds();
    for (const QByteArray &s : all) {
        feed(s);
        // every cut through the first header and a little past it
        for (qsizetype n = 0; n < std::min<qsizetype>(s.size(), 80); ++n, ++runs)
            feed(s.left(n));
    }
    QRandomGenerator rng(20261218);
    for (long i = 0; i < rounds; ++i, ++runs)
        feed(mutate(all[size_t(rng.bounded(quint32(all.size())))], rng));
    std::printf("lzh_fuzz: %ld inputs read, none past its end\n", runs);
    return 0;
}
