#pragma once
// Work on many rows read from a connection, done on other threads a block
// at a time while the connection reads on; the results come back in the
// order the rows were read.
#include <cstddef>
#include <functional>
#include <future>
#include <iterator>
#include <vector>

template <typename In, typename Out>
class BlockWork {
public:
    // `work` gets one block and returns its results in order; it runs on
    // another thread, so it may only read what it shares with this one.
    using Work = std::function<std::vector<Out>(std::vector<In>)>;

    BlockWork(size_t blockSize, Work work) : m_block(blockSize), m_work(std::move(work)) { m_in.reserve(m_block); }

    void push(In v) {
        m_in.push_back(std::move(v));
        if (m_in.size() == m_block)
            handOver();
    }

    // Every result, in order; `expected` is a guess at how many there are.
    std::vector<Out> take(size_t expected = 0) {
        if (!m_in.empty())
            handOver();
        std::vector<Out> out;
        out.reserve(expected);
        for (auto &b : m_blocks) {
            std::vector<Out> part = b.get();
            std::move(part.begin(), part.end(), std::back_inserter(out));
        }
        m_blocks.clear();
        return out;
    }

private:
    void handOver() {
        m_blocks.push_back(std::async(std::launch::async, m_work, std::move(m_in)));
        m_in = {};
        m_in.reserve(m_block);
    }

    size_t m_block;
    Work m_work;
    std::vector<In> m_in;
    std::vector<std::future<std::vector<Out>>> m_blocks;
};
