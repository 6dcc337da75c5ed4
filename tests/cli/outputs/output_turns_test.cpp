// The turns that give the outputs of receivers decoding at once out in the receivers' order,
// whatever order they pass them and finish in.
#include "cli/outputs/output_turns.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using cli::OutputTurn;
using cli::OutputTurns;

// One step of a script: a receiver passes an output (its text), or finishes (no text).
struct Step {
    std::size_t receiver;
    const char* output; // nullptr: finish
};

TEST(OutputTurns, GiveOutEveryReceiversOutputsInTheReceiversOrderWhateverOrderTheyFinishIn)
{
    const struct {
        const char* what;
        std::vector<Step> script;
        // What has been given out after each step.
        std::vector<std::vector<std::string>> givenOut;
    } cases[] = {
        {"in turn", {{0, "a1"}, {0, nullptr}, {1, "b1"}, {1, nullptr}}, {{"a1"}, {"a1"}, {"a1", "b1"}, {"a1", "b1"}}},
        {"the later receiver finishes first",
         {{1, "b1"}, {1, "b2"}, {1, nullptr}, {0, "a1"}, {0, nullptr}},
         {{}, {}, {}, {"a1"}, {"a1", "b1", "b2"}}},
        {"a receiver in its turn gives out at once, after what it held",
         {{1, "b1"}, {0, "a1"}, {0, nullptr}, {1, "b2"}, {1, nullptr}},
         {{}, {"a1"}, {"a1", "b1"}, {"a1", "b1", "b2"}, {"a1", "b1", "b2"}}},
        {"finishing gives the turn past every receiver already finished",
         {{2, "c1"}, {2, nullptr}, {1, "b1"}, {1, nullptr}, {3, "d1"}, {0, "a1"}, {0, nullptr}, {3, "d2"}},
         {{}, {}, {}, {}, {}, {"a1"}, {"a1", "b1", "c1", "d1"}, {"a1", "b1", "c1", "d1", "d2"}}},
        {"a receiver with no output holds up none", {{1, "b1"}, {0, nullptr}, {1, nullptr}}, {{}, {"b1"}, {"b1"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OutputTurns turns(4);
        std::vector<std::string> givenOut;
        for (std::size_t i = 0; i < c.script.size(); ++i) {
            const Step& step = c.script[i];
            if (step.output != nullptr)
                turns.pass(step.receiver, [&givenOut, text = std::string(step.output)] { givenOut.push_back(text); });
            else
                turns.finish(step.receiver);
            EXPECT_EQ(givenOut, c.givenOut[i]) << "after step " << i;
        }
    }
}

TEST(OutputTurns, ReceiversOnThreadsOfTheirOwnFinishingLastFirstStillComeOutInOrder)
{
    constexpr std::size_t Receivers = 8, Outputs = 50;
    OutputTurns turns(Receivers);
    std::vector<std::string> givenOut; // only ever touched by an output, one at a time
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t finished = 0; // receivers finish from the last to the first
    std::vector<std::thread> threads;
    for (std::size_t r = 0; r < Receivers; ++r)
        threads.emplace_back([&, r] {
            const OutputTurn turn(turns, r);
            for (std::size_t i = 0; i < Outputs; ++i)
                turn.pass(
                    [&givenOut, text = std::to_string(r) + "." + std::to_string(i)] { givenOut.push_back(text); });
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [&] { return finished == Receivers - 1 - r; });
            turn.finish();
            ++finished;
            changed.notify_all();
        });
    for (std::thread& thread : threads)
        thread.join();
    std::vector<std::string> expected;
    for (std::size_t r = 0; r < Receivers; ++r)
        for (std::size_t i = 0; i < Outputs; ++i)
            expected.push_back(std::to_string(r) + "." + std::to_string(i));
    EXPECT_EQ(givenOut, expected);
}

TEST(OutputTurns, AReceiverWithoutTurnsGivesItsOutputsAtOnce)
{
    const OutputTurn alone;
    EXPECT_FALSE(alone.takesTurns());
    std::vector<int> givenOut;
    alone.pass([&] { givenOut.push_back(1); });
    EXPECT_EQ(givenOut, std::vector<int>{1});
    alone.finish();
}

} // namespace
