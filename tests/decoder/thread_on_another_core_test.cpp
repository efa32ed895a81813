#include "decoder/thread_on_another_core.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <thread>

namespace zarvo {
namespace {

// The thread runs, and then may use every core its creator may, whether its
// creator may use several cores or only one.
TEST(ThreadOnAnotherCore, RunsAndMayThenUseEveryCoreOfItsCreator) {
  cpu_set_t all;
  ASSERT_EQ(::sched_getaffinity(0, sizeof all, &all), 0);
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(::sched_getcpu(), &one);
  for (const cpu_set_t& allowed : {all, one}) {
    std::thread creator([&allowed] {
      ASSERT_EQ(::pthread_setaffinity_np(::pthread_self(), sizeof allowed, &allowed), 0);
      std::atomic<bool> ran = false;
      cpu_set_t used;
      CPU_ZERO(&used);
      {
        ThreadOnAnotherCore thread([&] {
          ::pthread_getaffinity_np(::pthread_self(), sizeof used, &used);
          ran = true;
        });
      }  // joined here
      EXPECT_TRUE(ran);
      EXPECT_TRUE(CPU_EQUAL(&used, &allowed)) << CPU_COUNT(&used) << " of " << CPU_COUNT(&allowed);
    });
    creator.join();
  }
}

}  // namespace
}  // namespace zarvo
