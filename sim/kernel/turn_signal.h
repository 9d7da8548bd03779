// Tells a waiting host thread that its turn has come: a POSIX semaphore, whose post and wait
// never lose a wake-up (std::counting_semaphore of GCC 12's library can sleep for good under
// contention).
#pragma once

#include <semaphore.h>

#include <cerrno>
#include <chrono>
#include <ctime>

namespace sim {

class TurnSignal {
  public:
    TurnSignal() { sem_init(&semaphore_, 0, 0); }
    ~TurnSignal() { sem_destroy(&semaphore_); }
    TurnSignal(const TurnSignal&) = delete;
    TurnSignal& operator=(const TurnSignal&) = delete;

    void Release() { sem_post(&semaphore_); }
    void Acquire() {
        while (sem_wait(&semaphore_) != 0 && errno == EINTR) {
        }
    }
    // False when `wait` passed without the signal.
    bool TryAcquireFor(std::chrono::milliseconds wait) {
        timespec until{};
        clock_gettime(CLOCK_REALTIME, &until);
        const auto ns = until.tv_nsec + std::chrono::nanoseconds(wait).count();
        until.tv_sec += static_cast<time_t>(ns / 1'000'000'000);
        until.tv_nsec = static_cast<long>(ns % 1'000'000'000);
        int result = 0;
        while ((result = sem_timedwait(&semaphore_, &until)) != 0 && errno == EINTR) {
        }
        return result == 0;
    }

  private:
    sem_t semaphore_;
};

}  // namespace sim
