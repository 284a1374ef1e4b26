#include "host/line/output_queue.h"

#include <gtest/gtest.h>

#include <string>

using host::OutputQueue;

namespace {

// A caller who reads as fast as the door writes but never quite catches up: the queue never
// empties, and what the line has taken must not stay in memory with it.
TEST(OutputQueueTest, WhatTheLineTookIsNotHeldWhileTheQueueNeverEmpties) {
  OutputQueue queue;
  const std::string page(1000, 'x');
  queue.Add("y", 1);
  for (int i = 0; i < 1000; ++i) {
    queue.Add(page.data(), page.size());
    queue.Consume(page.size());
  }
  EXPECT_EQ(std::string(queue.data(), queue.size()), "x");
  EXPECT_LE(queue.footprint(), 2 * OutputQueue::kBound);
}

// A line holds 64 KiB for a caller who does not read; what comes beyond is dropped, a text of
// several bytes whole.
TEST(OutputQueueTest, HoldsSixtyFourKiBAndDropsWhatWouldGoBeyond) {
  OutputQueue queue;
  for (int i = 0; i < 70'000; ++i)
    queue.Add('x');
  EXPECT_EQ(queue.size(), 65'536u);
  queue.Consume(10);
  const std::string text(11, 'y');
  queue.Add(text.data(), text.size());
  EXPECT_EQ(queue.size(), 65'526u);
  queue.Add(text.data(), 10);
  EXPECT_EQ(queue.size(), 65'536u);
}

// A reply that still waits when the bytes before it are let go is still known: a repeated
// request gets no second answer, and one that comes after the answer went out gets its own.
TEST(OutputQueueTest, AReplyWaitingWhileOlderBytesAreLetGoIsQueuedOnce) {
  OutputQueue queue;
  const std::string older(40'000, 'a'), newer(30'000, 'b');
  const std::string reply = "\xFF\xFC\x18";  // WONT TTYPE
  queue.Add(older.data(), older.size());
  queue.Consume(older.size() - 1);
  queue.Add(newer.data(), newer.size());
  queue.AddReply(reply.data(), reply.size());
  queue.Consume(newer.size());
  queue.AddReply(reply.data(), reply.size());
  EXPECT_EQ(std::string(queue.data(), queue.size()), "b" + reply);
  queue.Consume(queue.size());
  queue.AddReply(reply.data(), reply.size());
  EXPECT_EQ(std::string(queue.data(), queue.size()), reply);
}

}  // namespace
