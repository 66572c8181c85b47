#pragma once
// Work on many rows read from a connection, done on other threads a block
// at a time while the connection reads on; the results come back in the
// order the rows were read.
#include <QThreadPool>

#include <cstddef>
#include <exception>
#include <functional>
#include <future>
#include <iterator>
#include <memory>
#include <vector>

template <typename In, typename Out>
class BlockWork {
public:
    // `work` gets one block and returns its results in order; it runs on
    // another thread, so it may only read what it shares with this one.
    using Work = std::function<std::vector<Out>(std::vector<In>)>;

    BlockWork(size_t blockSize, Work work) : m_block(blockSize), m_work(std::move(work)) { m_in.reserve(m_block); }
    // a block still being worked on may use what the caller shares with it
    ~BlockWork() {
        for (auto &b : m_blocks)
            if (b.valid())
                b.wait();
    }
    BlockWork(const BlockWork &) = delete;
    BlockWork &operator=(const BlockWork &) = delete;

    void push(In v) {
        m_in.push_back(std::move(v));
        if (m_in.size() == m_block)
            handOver();
    }

    // Every result not taken yet, in order; `expected` is a guess at how
    // many there are.
    std::vector<Out> take(size_t expected = 0) {
        // the last, short block here, while the pool ends the others
        if (!m_in.empty()) {
            std::promise<std::vector<Out>> done;
            m_blocks.push_back(done.get_future());
            try {
                done.set_value(m_work(std::move(m_in)));
            } catch (...) {
                done.set_exception(std::current_exception());
            }
            m_in = {};
        }
        std::vector<Out> out;
        out.reserve(expected);
        for (; m_taken < m_blocks.size(); ++m_taken) {
            std::vector<Out> part = m_blocks[m_taken].get();
            std::move(part.begin(), part.end(), std::back_inserter(out));
        }
        return out;
    }

    // The next block's results, in order, once they are there (a block's
    // failure is thrown here); false when every block was taken. Used
    // while the later blocks are still being worked on.
    bool takeBlock(std::vector<Out> &out) {
        if (!m_in.empty())
            handOver();
        if (m_taken == m_blocks.size())
            return false;
        out = m_blocks[m_taken++].get();
        return true;
    }

private:
    // The pool's threads are kept between blocks: a thread made and ended
    // for each block costs the reading thread more than the work saves.
    void handOver() {
        auto done = std::make_shared<std::promise<std::vector<Out>>>();
        m_blocks.push_back(done->get_future());
        QThreadPool::globalInstance()->start([done, work = m_work, in = std::move(m_in)]() mutable {
            try {
                done->set_value(work(std::move(in)));
            } catch (...) {
                done->set_exception(std::current_exception());
            }
        });
        m_in = {};
        m_in.reserve(m_block);
    }

    size_t m_block;
    Work m_work;
    std::vector<In> m_in;
    std::vector<std::future<std::vector<Out>>> m_blocks;
    size_t m_taken = 0;
};
