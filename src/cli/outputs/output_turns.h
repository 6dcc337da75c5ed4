// The outputs of receivers that decode at once — their lines, the frames they publish, the
// events they hand on, their log records — given out in the receivers' order, as if each had
// run after the one before it: the receiver whose turn it is gives its outputs at once; a later
// one's are held until every receiver before it has finished, then given out whole, in the
// order they came. Any thread may pass outputs and finish; outputs run one at a time.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

namespace cli {

class OutputTurns {
public:
    using Output = std::function<void()>;

    // Receivers 0 to count - 1; the turn starts with 0.
    explicit OutputTurns(std::size_t count);

    // Runs `output` now when it is `receiver`'s turn, else keeps it until that turn comes.
    void pass(std::size_t receiver, Output output);
    // `receiver` has passed its last output: the turn moves on past it (and past every later
    // receiver that has finished too), giving out what each held.
    void finish(std::size_t receiver);

private:
    void giveOutHeld(std::size_t receiver); // with the lock held

    std::mutex mutex_;
    std::vector<std::deque<Output>> held_;
    std::vector<bool> finished_;
    std::size_t turn_ = 0;
};

// One receiver's place among the turns; with none, its outputs are given at once (a receiver
// that runs alone or after the one before it).
class OutputTurn {
public:
    OutputTurn() = default;
    OutputTurn(OutputTurns& turns, std::size_t receiver) : turns_(&turns), receiver_(receiver) {}

    // Whether the receiver takes turns with others (its outputs may be held).
    bool takesTurns() const { return turns_ != nullptr; }

    void pass(OutputTurns::Output output) const;
    void finish() const;

private:
    OutputTurns* turns_ = nullptr;
    std::size_t receiver_ = 0;
};

} // namespace cli
