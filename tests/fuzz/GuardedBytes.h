#pragma once
// Bytes placed flush against a page that may not be read, so a reader that
// runs one byte past its input faults at once rather than reading whatever
// follows in memory.
#include <QByteArray>

#include <cstddef>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

class GuardedBytes {
public:
    explicit GuardedBytes(std::size_t capacity) {
        const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
        m_room = (capacity + page - 1) / page * page;
        void *p = mmap(nullptr, m_room + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            return;
        m_base = static_cast<char *>(p);
        mprotect(m_base + m_room, page, PROT_NONE);
        m_page = page;
    }
    ~GuardedBytes() {
        if (m_base)
            munmap(m_base, m_room + m_page);
    }
    GuardedBytes(const GuardedBytes &) = delete;
    GuardedBytes &operator=(const GuardedBytes &) = delete;

    bool ok() const { return m_base != nullptr; }
    std::size_t capacity() const { return m_room; }
    // The bytes, ending where the unreadable page begins; not copied again.
    QByteArray place(const char *data, std::size_t n) {
        char *at = m_base + m_room - n;
        std::memcpy(at, data, n);
        return QByteArray::fromRawData(at, qsizetype(n));
    }

private:
    char *m_base = nullptr;
    std::size_t m_room = 0, m_page = 0;
};
