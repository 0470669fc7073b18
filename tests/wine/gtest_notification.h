// GoogleTest's Notification (a one-shot "go" signal between its threads)
// for compilers whose win32 thread model has no std::mutex: a Win32
// manual-reset event.  Force-included into GoogleTest and the Windows test
// programs, together with GTEST_HAS_NOTIFICATION_=1, which makes GoogleTest
// use this class instead of its own std::mutex based one.
#ifndef SHELLWAVE_GTEST_NOTIFICATION_H
#define SHELLWAVE_GTEST_NOTIFICATION_H

#ifdef __cplusplus
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace testing
{
namespace internal
{

class Notification
{
  public:
    Notification() : event_(CreateEventA(NULL, TRUE, FALSE, NULL)) {}
    ~Notification()
    {
        CloseHandle(event_);
    }
    Notification(const Notification &) = delete;
    Notification &operator=(const Notification &) = delete;

    void Notify()
    {
        SetEvent(event_);
    }
    void WaitForNotification()
    {
        WaitForSingleObject(event_, INFINITE);
    }

  private:
    HANDLE event_;
};

}  // namespace internal
}  // namespace testing
#endif

#endif
