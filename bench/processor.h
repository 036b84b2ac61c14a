// Benchmarks that compare loops measured in turns within one run keep to one processor while
// they measure: on a shared machine two processors' speeds differ from moment to moment, and a
// loop measured on one against a loop measured on another says nothing of the two. And they
// may time a loop by the processor time of their thread: on a machine busier than its
// processors, wall time counts the moments the thread waited for one.
#pragma once

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <time.h>

namespace kbbench {

// Keeps the calling thread on the processor it runs on while it lives, then lets it go
// anywhere it could go before.
class OnThisProcessor {
 public:
  OnThisProcessor() {
    pthread_getaffinity_np(pthread_self(), sizeof before_, &before_);
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    pthread_setaffinity_np(pthread_self(), sizeof one, &one);
  }
  ~OnThisProcessor() { pthread_setaffinity_np(pthread_self(), sizeof before_, &before_); }
  OnThisProcessor(const OnThisProcessor&) = delete;
  OnThisProcessor& operator=(const OnThisProcessor&) = delete;

 private:
  cpu_set_t before_;
};

// The processor time the calling thread has used, in seconds.
inline double ThreadSeconds() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// The processor time of the child processes waited for so far, in seconds.
inline double ChildrenSeconds() {
  rusage u{};
  getrusage(RUSAGE_CHILDREN, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

}  // namespace kbbench
