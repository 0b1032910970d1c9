/*
 * Runs small commands from a private table through dispatch_in and checks what comes back, from
 * which thread and how often. A test builds a Call whose Reply files its answer in an Answers
 * recorder under a number, dispatches the call, then reads the answer back by that number.
 * Synchronous bodies answer on the caller's thread, so their result can be read at once;
 * asynchronous ones answer from another thread, so the test has to wait. Bodies that refuse, throw
 * or keep a queue hold cover the failure paths, and g_gate lets one test stop a body halfway.
 */
#include "app/dispatch.hpp"

#include "answers.hpp"
#include "app/command_table.hpp"
#include "download_queue/hold.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>

namespace nolt::app {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;
using testing::Answers;

constexpr ArgSpec kCountArg[] = {{"count", ArgType::u32}};

// Plain pointer without a lock: set it before the dispatch and clear it only after the answer has
// arrived, so no body reads it during a write. One promise serves one gated call, since a second
// get_future() on it throws.
std::promise<void>* g_gate = nullptr;  // an asynchronous body waits on it when set

CommandValue sync_echo(const CallContext& call, const Args& args) {
    return ordered_json{{"name", call.name}, {"count", args.u32("count")}};
}

CommandValue sync_throws(const CallContext&, const Args&) { throw std::runtime_error("boom"); }

Result<BlockingBody> async_echo(const CallContext&, Args args) {
    // The arguments are moved into the closure because the body runs after this function has
    // returned.
    return BlockingBody([args = std::move(args)]() -> CommandValue {
        if (g_gate != nullptr) g_gate->get_future().wait();
        return ordered_json(args.u32("count"));
    });
}

// Refuses before any body exists, so the error comes from the task function itself and not from
// running work.
Result<BlockingBody> async_refuses(const CallContext&, Args) { return fail("Najpierw zamknij Minecraft."); }

Result<BlockingBody> async_throws(const CallContext&, Args) {
    return BlockingBody([]() -> CommandValue { throw std::runtime_error("boom"); });
}

// Takes the hold before building the body and moves it into the closure, so the hold lasts as long
// as the closure does. A `count` of 1 makes the body throw; any other value makes it finish with
// null.
Result<BlockingBody> async_holds(const CallContext&, Args args) {
    auto hold = download_queue::QueueHold::take();
    if (!hold) return fail(hold.error());
    return BlockingBody([hold = std::move(*hold), fails = args.u32("count") == 1]() -> CommandValue {
        if (fails) throw std::runtime_error("body failed while holding");
        return nullptr;
    });
}

// Returns a pointer into the command table, or nullptr when no name matches exactly.
const CommandSpec* real(std::string_view name) {
    for (const auto& spec : command_table()) {
        if (spec.name == name) return &spec;
    }
    return nullptr;
}

// The real table's kinds, arguments and failure texts, with bodies that fail.
CommandSpec failing_copy(std::string_view name) {
    // The name must exist in the command table, because the result of real() is dereferenced
    // directly.
    CommandSpec spec = *real(name);
    spec.task = async_throws;
    return spec;
}

// Synchronous rows fill the fifth field and leave the last one null; asynchronous rows do the
// reverse. The last two rows borrow real entries so that their own failure texts are tested.
const CommandSpec kTable[] = {
    {"test_sync", CommandKind::synchronous, kCountArg, {}, sync_echo, nullptr},
    {"test_sync_throws", CommandKind::synchronous, {}, {}, sync_throws, nullptr},
    {"test_async", CommandKind::asynchronous, kCountArg, {}, nullptr, async_echo},
    {"test_async_refuses", CommandKind::asynchronous, {}, {}, nullptr, async_refuses},
    {"test_async_holds", CommandKind::asynchronous, kCountArg, {}, nullptr, async_holds},
    failing_copy("nolt_account_forget"),
    failing_copy("nolt_world_backup_list"),
};

// The number is the key under which the answer is later read back, so calls sharing one recorder
// need different numbers.
Call make_call(std::string name, json args, Answers& answers, int number) {
    return Call{std::move(name), std::move(args), "main", "", nullptr, Reply(answers.sink(number))};
}

// A success becomes the text "(value)", so comparing it with an expected error fails with a
// readable message instead of reading an error that is not there.
std::string error_of(const testing::Answer& answer) { return answer.value ? "(value)" : answer.value.error(); }

TEST(Dispatch, SynchronousCommandAnswersOnTheCallingThreadBeforeReturning) {
    Answers answers;
    auto call = make_call("test_sync", json{{"count", 7}, {"ignored", true}}, answers, 1);
    ASSERT_TRUE(dispatch_in(kTable, call));
    // Counted without waiting: the answer must already be there when dispatch_in returns. The
    // undeclared `ignored` argument causes no error.
    ASSERT_EQ(answers.total(), 1u);
    const auto answer = answers.single(1);
    EXPECT_EQ(answer.thread, std::this_thread::get_id());
    ASSERT_TRUE(answer.value);
    EXPECT_EQ(*answer.value, (ordered_json{{"name", "test_sync"}, {"count", 7}}));
}

// Near misses in case, trailing characters and length, plus the empty name. dispatch_in returns
// false for them and leaves the reply unanswered.
TEST(Dispatch, OnlyTheExactNameMatches) {
    for (const char* name : {"Test_sync", "test_sync ", "test_syn", "test_sync\n", ""}) {
        Answers answers;
        auto call = make_call(name, json::object(), answers, 1);
        EXPECT_FALSE(dispatch_in(kTable, call)) << name;
        EXPECT_FALSE(call.reply.answered()) << "a declined call is left to the shell";
    }
}

TEST(Dispatch, AsynchronousCommandReturnsAtOnceAndAnswersFromThePool) {
    std::promise<void> gate;
    g_gate = &gate;
    Answers answers;
    auto call = make_call("test_async", json{{"count", 3}}, answers, 1);
    ASSERT_TRUE(dispatch_in(kTable, call));
    // The gate is still closed here. A dispatcher that ran the body on this thread would never get
    // this far.
    EXPECT_EQ(answers.total(), 0u) << "the body still waits, so the dispatcher must not have";
    gate.set_value();
    const auto answer = answers.single(1);
    // The gate is a local of this test, so the pointer is cleared once the body has passed it.
    g_gate = nullptr;
    EXPECT_NE(answer.thread, std::this_thread::get_id());
    ASSERT_TRUE(answer.value);
    EXPECT_EQ(*answer.value, ordered_json(3));
}

TEST(Dispatch, AsynchronousArgumentErrorArrivesFromTheTask) {
    Answers answers;
    auto call = make_call("test_async", json{{"count", "3"}}, answers, 1);
    // The call counts as accepted although its `count` is a string; the decoding error follows as
    // the answer, from another thread.
    ASSERT_TRUE(dispatch_in(kTable, call));
    const auto answer = answers.single(1);
    EXPECT_NE(answer.thread, std::this_thread::get_id());
    EXPECT_EQ(error_of(answer), "invalid args `count` for command `test_async`: invalid type: string \"3\", expected u32");
}

TEST(Dispatch, FailureAnswers) {
    struct Case {
        const char* name;
        std::string expected;
    } cases[] = {
        {"test_async_refuses", "Najpierw zamknij Minecraft."},
        {"nolt_account_forget", "Operacja konta przerwana."},
        {"nolt_world_backup_list", std::string(kTaskFailed)},
        {"test_sync_throws", std::string(kTaskFailed)},
    };
    Answers answers;
    int number = 0;
    // The index in `cases` doubles as the answer number, so answers may arrive in any order and
    // still be matched to their case.
    for (const auto& c : cases) {
        // nolt_world_backup_list needs its `id` decoded before the body runs.
        auto call = make_call(c.name, json{{"id", "inst"}}, answers, number++);
        ASSERT_TRUE(dispatch_in(kTable, call)) << c.name;
    }
    ASSERT_TRUE(answers.wait_for(std::size(cases)));
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
        EXPECT_EQ(error_of(answers.single(i)), cases[i].expected) << cases[i].name;
    }
}

// Runs once with a body that finishes (0) and once with one that throws (1). In both rounds the
// hold has to be given up before the reply is called, or the attempt inside the reply fails.
TEST(Dispatch, AHoldIsFreeAgainWhenTheAnswerArrives) {
    for (int fails : {0, 1}) {
        std::atomic<bool> hold_was_free{false};
        std::promise<void> answered;
        Call call{"test_async_holds", json{{"count", fails}}, "main", "", nullptr,
                  Reply([&](Result<ordered_json>) {
                      // The page may start the next exclusive operation as soon as it has the answer.
                      auto again = download_queue::hold_download_queue();
                      hold_was_free = again.has_value();
                      // Gives back the hold taken for the check, so the second round starts with a
                      // free queue.
                      if (again) download_queue::release_download_queue();
                      // Comes last, because the waiting test thread then reads hold_was_free and
                      // leaves the scope whose locals this lambda uses by reference.
                      answered.set_value();
                  })};
        ASSERT_TRUE(dispatch_in(kTable, call));
        answered.get_future().wait();
        EXPECT_TRUE(hold_was_free) << (fails ? "failed body" : "finished body");
    }
}

TEST(Dispatch, ADroppedCallAnswersItsFallbackOnce) {
    Answers answers;
    {
        Reply reply(answers.sink(1), "Operacja konta przerwana.");
        // Both objects are destroyed unanswered at the end of this block, but only the one that
        // received the call may send the fallback; the moved-from one must stay silent.
        Reply moved(std::move(reply));
    }
    ASSERT_EQ(answers.of(1).size(), 1u);
    EXPECT_EQ(error_of(answers.of(1)[0]), "Operacja konta przerwana.");

    // The second send is ignored and the first value stays.
    Reply twice(answers.sink(2));
    twice.send(ordered_json(1));
    twice.send(ordered_json(2));
    ASSERT_EQ(answers.of(2).size(), 1u);
    EXPECT_EQ(*answers.of(2)[0].value, ordered_json(1));
}

TEST(Dispatch, ManyCallsInFlightAreEachAnsweredExactlyOnce) {
    constexpr int kThreads = 8;
    constexpr int kCallsPerThread = 150;
    Answers answers;
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t) {
        senders.emplace_back([&, t] {
            for (int i = 0; i < kCallsPerThread; ++i) {
                // Gives each call its own number from 0 to 1199: thread 2, call 5 gets 2 * 150 + 5
                // = 305. Multiples of 3 go to the synchronous command, so 305 is asynchronous.
                const int number = t * kCallsPerThread + i;
                const char* name = number % 3 == 0 ? "test_sync" : "test_async";
                auto call = make_call(name, json{{"count", number}}, answers, number);
                dispatch_in(kTable, call);
            }
        });
    }
    for (auto& s : senders) s.join();
    // Joining the senders only ends the dispatching; asynchronous answers may still be on their
    // way.
    ASSERT_TRUE(answers.wait_for(kThreads * kCallsPerThread));
    for (int number = 0; number < kThreads * kCallsPerThread; ++number) {
        const auto got = answers.of(number);
        ASSERT_EQ(got.size(), 1u) << number;
        ASSERT_TRUE(got[0].value) << number;
    }
}

}  // namespace
}  // namespace nolt::app
