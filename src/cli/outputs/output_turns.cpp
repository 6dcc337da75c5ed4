#include "cli/outputs/output_turns.h"

namespace cli {

OutputTurns::OutputTurns(std::size_t count) : held_(count), finished_(count, false) {}

void OutputTurns::pass(std::size_t receiver, Output output)
{
    const std::lock_guard<std::mutex> hold(mutex_);
    if (receiver == turn_)
        output(); // what it held was given out when its turn came, under this same lock
    else
        held_[receiver].push_back(std::move(output));
}

void OutputTurns::finish(std::size_t receiver)
{
    const std::lock_guard<std::mutex> hold(mutex_);
    finished_[receiver] = true;
    while (turn_ < finished_.size() && finished_[turn_]) {
        ++turn_;
        if (turn_ < held_.size())
            giveOutHeld(turn_);
    }
}

void OutputTurns::giveOutHeld(std::size_t receiver)
{
    std::deque<Output> outputs;
    outputs.swap(held_[receiver]);
    for (const Output& output : outputs)
        output();
}

void OutputTurn::pass(OutputTurns::Output output) const
{
    if (turns_ != nullptr)
        turns_->pass(receiver_, std::move(output));
    else
        output();
}

void OutputTurn::finish() const
{
    if (turns_ != nullptr)
        turns_->finish(receiver_);
}

} // namespace cli
