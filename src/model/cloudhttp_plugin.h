/* The plain C interface between the library and its HTTP(S) client plug-in.
 *
 * The HTTP stack (the network library, TLS and what they pull in) costs every process several
 * milliseconds of loading and binding, so it lives in its own shared object, libtarvo43_http.so,
 * that the library opens beside itself on the first use of the remote service only. Nothing C++
 * crosses this boundary: texts are NUL-terminated UTF-8 or bytes with a length, every function
 * returns a result code and raises nothing, and the strings a session hands out stay valid until
 * its next call. */
#ifndef TVO_MODEL_CLOUDHTTP_PLUGIN_H
#define TVO_MODEL_CLOUDHTTP_PLUGIN_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The plug-in's file, looked up in the directory of the library itself only. */
#define TVO_HTTP_PLUGIN_FILE "libtarvo43_http.so"
/* Its one exported function, of type TvoHttpPluginEntryFn. */
#define TVO_HTTP_PLUGIN_ENTRY "TvoHttpPluginEntry"
/* Raised whenever the table or the meaning of a call changes: a plug-in of another revision is
 * refused instead of called. */
#define TVO_HTTP_PLUGIN_ABI 1u

/* Result of a session call. */
enum {
    TVO_HTTP_OK = 0,
    TVO_HTTP_FAILED = 1,      /* the connection or the exchange failed: see failureKind/failureText */
    TVO_HTTP_TIMEOUT = 2,     /* as FAILED, through a time-out */
    TVO_HTTP_NO_MEMORY = 3,   /* out of memory */
    TVO_HTTP_INVALID = 4,     /* setTarget: the address is not a valid address */
    TVO_HTTP_PLAIN_REMOTE = 5 /* setTarget: plain HTTP to a host that is not the local machine */
};

typedef struct TvoHttpSession TvoHttpSession;

/* The request an exchange sends. */
typedef struct TvoHttpRequestHead {
    const char* method; /* "POST", "PUT" or "GET" */
    const char* path;   /* origin-form target */
    const char* key;    /* the API key, sent in the "Authorization" field */
    int gzip;           /* announce a gzip body and accept a gzip reply */
    long timeoutMs;     /* the whole exchange, from open to the last read of the reply */
    const char* caFile; /* an extra trusted authority (PEM file), "" for none */
} TvoHttpRequestHead;

typedef struct TvoHttpPluginApi {
    unsigned abi;     /* TVO_HTTP_PLUGIN_ABI */
    size_t tableSize; /* sizeof(TvoHttpPluginApi) of the plug-in's build */

    /* A new session, NULL when out of memory; destroy closes its connection and frees it. */
    TvoHttpSession* (*create)(void);
    void (*destroy)(TvoHttpSession* session);
    /* Parses the address (scheme "http://" when it names none) and decides TLS: OK, INVALID or
     * PLAIN_REMOTE; then host and port name the target. */
    int (*setTarget)(TvoHttpSession* session, const char* address, int useHttps);
    const char* (*host)(const TvoHttpSession* session);
    unsigned (*port)(const TvoHttpSession* session);
    /* Prepares the connection and the request head. */
    int (*open)(TvoHttpSession* session, const TvoHttpRequestHead* head);
    /* Sends the head and the body and receives the head of the reply and its status. */
    int (*exchange)(TvoHttpSession* session, const char* body, size_t size, int* status);
    /* The reply's reason phrase, and a field of its head (NULL when absent). */
    const char* (*reason)(const TvoHttpSession* session);
    const char* (*field)(const TvoHttpSession* session, const char* name);
    /* 1 with *length set when the reply announces its length, else 0. */
    int (*contentLength)(const TvoHttpSession* session, long long* length);
    /* Up to capacity bytes of the reply body; *got is 0 at its end. */
    int (*read)(TvoHttpSession* session, char* buffer, size_t capacity, size_t* got);
    /* The last failure: the kind of the network library's exception ("" outside its own kinds)
     * and its text. */
    const char* (*failureKind)(const TvoHttpSession* session);
    const char* (*failureText)(const TvoHttpSession* session);
} TvoHttpPluginApi;

/* The plug-in's table when it implements the revision abi, else NULL. */
typedef const TvoHttpPluginApi* (*TvoHttpPluginEntryFn)(unsigned abi);

#ifdef __cplusplus
}
#endif

#endif /* TVO_MODEL_CLOUDHTTP_PLUGIN_H */
