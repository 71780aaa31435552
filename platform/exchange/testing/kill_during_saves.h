// Saves killed half-way, as by kill -9 during a save: a child process saves over and over and is
// killed with SIGKILL at a moment that moves from round to round; after each kill, `check` looks
// at what the child left.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace exchange::testing {

// `save` gets the number of the save; the kill comes only after some saves have been made.
inline void KillDuringSaves(int rounds, const std::function<void(int)>& save, const std::function<void()>& check) {
  constexpr int kSavesBeforeKill = 20;
  for (int round = 0; round < rounds; ++round) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    if (child == 0) {
      ::close(ready[0]);
      try {
        for (int i = 0;; ++i) {
          save(i);
          char mark = 1;
          if (i == kSavesBeforeKill) (void)::write(ready[1], &mark, 1);
        }
      } catch (...) {
      }
      ::_exit(1);  // never back into the test program
    }
    ::close(ready[1]);
    char mark = 0;
    EXPECT_EQ(::read(ready[0], &mark, 1), 1) << "the saving process ended early";
    ::close(ready[0]);
    ::usleep(static_cast<useconds_t>(1000 * round));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    check();
  }
}

}  // namespace exchange::testing
