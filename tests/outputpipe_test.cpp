#include <gtest/gtest.h>

#include <cerrno>
#include <random>
#include <string>

#include "engine/context.h"
#include "engine/outputpipe.h"
#include "support/fixture.h"
#include "support/scripted_host.h"

namespace tessaline {
namespace {

class WriterThread {
 public:
  explicit WriterThread(bool on, OutputPipe::Balance balance = OutputPipe::Balance::ByLoad)
      : was_(OutputPipe::Enabled()) {
    OutputPipe::SetEnabled(on);
    OutputPipe::SetBalance(balance);
  }
  ~WriterThread() {
    OutputPipe::SetEnabled(was_);
    OutputPipe::SetBalance(OutputPipe::Balance::ByLoad);
  }

 private:
  bool was_;
};

// Points of every kind the formatter has a path for, and texts that fit a
// block, span blocks, and outgrow the writer's own buffer.
void WriteMixture(ConversionContext& c) {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> small(-400, 400);
  const std::string longText(300'000, 'x');
  for (int i = 0; i < 60'000; ++i) {
    const double y = i % 97 == 0 ? 1e300 / (i + 1) : small(random);
    const double x = i % 89 == 0 ? -123456789.0625 : small(random);
    c.Out.File.PutPoint(y, x, i % 3 != 0);
    if (i % 1000 == 0) WriteLine(c, c.Out.File, "-1");
    if (i % 7000 == 0) WriteText(c, c.Out.File, "");
    if (i == 30'000) WriteLine(c, c.Out.File, longText);
  }
}

std::string Written(bool writerThread, OutputPipe::Balance balance = OutputPipe::Balance::ByLoad) {
  const WriterThread mode(writerThread, balance);
  test::TempDir dir;
  test::ScriptedHost host;
  ConversionContext c(host);
  CreateText(c, c.Out.File, dir.Path("out.bdy"));
  CheckInput(c);
  WriteMixture(c);
  CloseFile(c, c.Out.File);
  CheckInput(c);
  return test::ReadFile(dir.Path("out.bdy"));
}

TEST(OutputPipe, WritesTheBytesOneThreadWrites) {
  const std::string one = Written(false);
  EXPECT_GT(one.size(), 1'500'000u);  // many blocks, and many of the writer's buffers
  EXPECT_TRUE(one == Written(true)) << "the writing thread changed the output";
  // Blocks of points formatted on either side, and texts joining them.
  EXPECT_TRUE(one == Written(true, OutputPipe::Balance::EveryOtherBlock)) << "blocks formatted while reading differ";
}

// A write that fails on the writing thread must end the run with the
// system's words, before the file is closed, as it does on one thread.
TEST(OutputPipe, FailedWriteEndsTheRunWhileWriting) {
  for (const bool writerThread : {false, true}) {
    const WriterThread mode(writerThread);
    test::ScriptedHost host;
    ConversionContext c(host);
    CreateText(c, c.Out.File, "/dev/full");
    CheckInput(c);
    bool raised = false;
    try {
      for (int i = 0; i < 1'000'000 && !raised; ++i) {
        c.Out.File.PutPoint(51.5, -0.125, true);
        CheckInput(c);
      }
    } catch (const InputError& e) {
      raised = true;
      EXPECT_EQ(std::string(e.what()), "I/O error " + std::to_string(ENOSPC) + " (No space left on device): /dev/full");
    }
    EXPECT_TRUE(raised) << "writer thread " << writerThread;
    c.PendingInputError = {};
    CloseFile(c, c.Out.File);
    EXPECT_EQ(c.PendingInputError.Code, kSystemFailure);
  }
}

}  // namespace
}  // namespace tessaline
