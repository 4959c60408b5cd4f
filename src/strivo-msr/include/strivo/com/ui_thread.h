// Posting work to the user-interface thread. Device threads never call into
// the container directly: they post a closure that the UI thread runs. The
// dialog layer installs the poster at start-up; without one (a process with
// no user-interface loop, such as a unit test of the control or a program
// on the reader library) posted work waits in a queue until that thread
// calls RunPostedTasks(). The queue signals a descriptor while it holds
// work, so that such a program can wait for it in any loop.
//
// The poster and the queue exist once per process: they live in the reader
// library, and every part of a program reaches them there.
#pragma once

#include "strivo/msr/export.h"

#include <functional>

namespace com {

using Task = std::function<void()>;
using Poster = std::function<void(Task)>;

// Installs the function that hands a task to the UI thread's event loop.
STRIVO_MSR_API void SetUiThreadPoster(Poster poster);
// Posts a task to the UI thread. Safe from any thread.
STRIVO_MSR_API void PostToUiThread(Task task);
// Runs the tasks queued while no poster was installed, in posting order,
// including tasks that they post themselves. Returns how many ran.
STRIVO_MSR_API int RunPostedTasks();
// A descriptor (an eventfd, close-on-exec and non-blocking, made on first
// use and kept for the process's life) that is readable while the queue
// holds tasks: from the post that finds the queue empty until
// RunPostedTasks() has found it empty again. -1 when the system refuses an
// eventfd.
STRIVO_MSR_API int PendingTasksFd();

}  // namespace com
