#include "platform/posix/write_all.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>
#include <vector>

namespace sonapick {
namespace {

void on_alarm(int) {}

// A pipe takes a bounded amount at a time: a write larger than it is taken
// in parts as the reader drains it, and interval timers without SA_RESTART
// interrupt the writer while it waits. Every byte arrives once, in order.
TEST(WriteAll, WritesEverythingThroughPartsAndInterruptions) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  struct sigaction action {};
  action.sa_handler = on_alarm;
  sigemptyset(&action.sa_mask);
  struct sigaction before {};
  ASSERT_EQ(sigaction(SIGALRM, &action, &before), 0);
  itimerval every{{0, 2000}, {0, 2000}};
  ASSERT_EQ(setitimer(ITIMER_REAL, &every, nullptr), 0);

  std::vector<char> data(1 << 20);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7 + i / 251);
  std::string received;
  std::thread reader([&] {
    sigset_t alarm;
    sigemptyset(&alarm);
    sigaddset(&alarm, SIGALRM);
    pthread_sigmask(SIG_BLOCK, &alarm, nullptr);  // the writer takes them
    char buffer[1000];
    for (;;) {
      const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      received.append(buffer, static_cast<size_t>(n));
      std::this_thread::yield();
    }
  });
  EXPECT_EQ(write_all(fds[1], data.data(), data.size()), data.size());
  ::close(fds[1]);
  reader.join();
  itimerval off{};
  setitimer(ITIMER_REAL, &off, nullptr);
  sigaction(SIGALRM, &before, nullptr);
  ::close(fds[0]);
  EXPECT_EQ(received, std::string(data.begin(), data.end()));
}

TEST(WriteAll, StopsAtAnErrorWithWhatWasWritten) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[0]);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction before {};
  sigaction(SIGPIPE, &ignore, &before);
  EXPECT_EQ(write_all(fds[1], "abc", 3), 0u) << "no reader: EPIPE at once";
  sigaction(SIGPIPE, &before, nullptr);
  ::close(fds[1]);
  EXPECT_EQ(write_all(-1, "abc", 3), 0u);
  EXPECT_EQ(write_all(-1, "", 0), 0u);
}

}  // namespace
}  // namespace sonapick
