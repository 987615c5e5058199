/* The plain C interface between the library and its worker-thread plug-in.
 *
 * The branch-and-cut workers run on Poco's thread pool and hand nodes over through Poco's
 * notification queues. Loading and binding Poco costs every process a few milliseconds, more than
 * a small LP takes to solve, so that code lives in its own shared object, libtarvo43_threads.so,
 * that the library opens beside itself when a search first needs a queue or a pool. Nothing C++
 * crosses this boundary: every call returns a result code or nothing and raises nothing. */
#ifndef TVO_MIP_WORKERTHREADS_PLUGIN_H
#define TVO_MIP_WORKERTHREADS_PLUGIN_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The plug-in's file, looked up in the directory of the library itself only. */
#define TVO_THREADS_PLUGIN_FILE "libtarvo43_threads.so"
/* Its one exported function, of type TvoThreadsPluginEntryFn. */
#define TVO_THREADS_PLUGIN_ENTRY "TvoThreadsPluginEntry"
/* Raised whenever the table or the meaning of a call changes. */
#define TVO_THREADS_PLUGIN_ABI 1u

enum {
    TVO_THREADS_OK = 0,
    TVO_THREADS_FAILED = 1,   /* the thread library refused: no thread available, a system error */
    TVO_THREADS_NO_MEMORY = 2 /* out of memory */
};

typedef struct TvoThreadPool TvoThreadPool;
typedef struct TvoNoteQueue TvoNoteQueue;

/* Runs a task on a pool thread; must not raise. */
typedef void (*TvoThreadsRunFn)(void* task);
/* Frees a note the queue still holds when it is destroyed or cannot take it. */
typedef void (*TvoThreadsReleaseFn)(void* note);

typedef struct TvoThreadsPluginApi {
    unsigned abi;     /* TVO_THREADS_PLUGIN_ABI */
    size_t tableSize; /* sizeof(TvoThreadsPluginApi) of the plug-in's build */

    /* A pool of minCapacity to maxCapacity threads that end after idleSeconds unused; destroy
     * stops them first. */
    int (*poolCreate)(int minCapacity, int maxCapacity, int idleSeconds, TvoThreadPool** pool);
    void (*poolDestroy)(TvoThreadPool* pool);
    int (*poolAddCapacity)(TvoThreadPool* pool, int n);
    /* Runs run(task) on a free thread of the pool. */
    int (*poolStart)(TvoThreadPool* pool, TvoThreadsRunFn run, void* task);
    /* Stops every thread, waiting for the running tasks. */
    void (*poolStopAll)(TvoThreadPool* pool);

    /* A queue of notes, each an opaque pointer the queue owns until it is taken out. */
    int (*queueCreate)(TvoThreadsReleaseFn release, TvoNoteQueue** queue);
    void (*queueDestroy)(TvoNoteQueue* queue);
    /* Takes the note; on failure it is released at once. */
    int (*queueEnqueue)(TvoNoteQueue* queue, void* note);
    /* The oldest note, handed to the caller, or NULL when the queue is empty; never waits. */
    void* (*queueDequeue)(TvoNoteQueue* queue);
    /* Wakes every thread that waits on the queue. */
    void (*queueWakeUpAll)(TvoNoteQueue* queue);
    /* The number of notes it holds. */
    int (*queueSize)(const TvoNoteQueue* queue);
} TvoThreadsPluginApi;

/* The plug-in's table when it implements the revision abi, else NULL. */
typedef const TvoThreadsPluginApi* (*TvoThreadsPluginEntryFn)(unsigned abi);

#ifdef __cplusplus
}
#endif

#endif /* TVO_MIP_WORKERTHREADS_PLUGIN_H */
