/*
 * Stands in for libpq's statement-sending and connecting functions by defining the same extern "C"
 * names. Each definition counts the call and hands it on unchanged to the real function, which
 * libpqFunction looks up in libpq. The counts live in two process-wide atomics that now() and
 * since() read. A per-thread depth makes only the outermost intercepted call count and trace,
 * because libpq's own functions call one another through these names.
 */
#include "roundtrips.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>

// libpq's own types stay opaque here: the bench needs no libpq headers.
struct pg_conn;
struct pg_result;
using Oid = unsigned int;

namespace {

// Shared by every thread; t_depth is per thread, so one thread's nesting never hides another
// thread's statement.
std::atomic<long> g_statements{0};
std::atomic<long> g_connections{0};
// libpq's own functions call one another through the same exported names
// (PQexecParams sends with PQsendQueryParams); only the outermost call is
// the program's statement.
thread_local int t_depth = 0;

// Never returns null: a missing library or symbol aborts the process. RTLD_NOLOAD first reuses the
// copy the plugin already loaded, and the plain dlopen is the fallback. A lookup that reached this
// executable's wrappers would have them call themselves endlessly.
void *libpqFunction(const char *name)
{
    // By the time a statement is sent the driver plugin has loaded libpq;
    // looking the name up in libpq itself skips this executable's own.
    static void *const libpq = [] {
        void *handle = dlopen("libpq.so.5", RTLD_LAZY | RTLD_NOLOAD);
        return handle ? handle : dlopen("libpq.so.5", RTLD_LAZY);
    }();
    void *function = libpq ? dlsym(libpq, name) : nullptr;
    if (!function) {
        std::fprintf(stderr, "kvartson_bench: libpq's %s not found\n", name);
        std::abort();
    }
    return function;
}

// KVARTSON_BENCH_PG_TRACE=1 prints every statement counted.
void trace(const char *text)
{
    // Read once per process. Only presence is tested, so any value, even empty or "0", turns
    // tracing on.
    static const bool on = std::getenv("KVARTSON_BENCH_PG_TRACE") != nullptr;
    // Prints only at depth 1, matching exactly the calls Sent counted. A null text, as a statement
    // may have, prints "(prepared)".
    if (on && t_depth == 1)
        std::fprintf(stderr, "  [pg] %s\n", text ? text : "(prepared)");
}

// A scope guard around one forwarded call. The depth stays raised until the call returns. For
// example, PQexecParams runs at depth 1 and counts; the PQsendQueryParams inside it sees depth 2,
// so it neither counts nor traces.
struct Sent
{
    // The counter defaults to statements; the connect wrappers pass g_connections instead.
    explicit Sent(const char *text, std::atomic<long> &counter = g_statements)
    {
        if (++t_depth == 1)
            ++counter;
        trace(text);
    }
    ~Sent() { --t_depth; }
};

// The template argument must be the named function's exact signature; the cast checks nothing.
template<typename Function>
Function original(const char *name)
{
    return reinterpret_cast<Function>(libpqFunction(name));
}

} // namespace

namespace roundtrips {

Count now()
{
    // The two loads are separate, so a send on another thread may land between them.
    return {g_statements.load(), g_connections.load()};
}

// For example, a start of {10, 1} and a current count of {15, 1} give {5, 0}.
Count since(const Count &start)
{
    const Count current = now();
    return {current.statements - start.statements, current.connections - start.connections};
}

void note(const char *text)
{
    // Unlike trace, this reads the variable on every call and prints at any depth.
    if (std::getenv("KVARTSON_BENCH_PG_TRACE"))
        std::fprintf(stderr, "== %s\n", text);
}

} // namespace roundtrips

extern "C" {

pg_result *PQexec(pg_conn *conn, const char *query)
{
    // Resolved once, on the first call, by the function-local static. Every wrapper below follows
    // the same pattern.
    static const auto next = original<pg_result *(*)(pg_conn *, const char *)>("PQexec");
    // Declared before the forwarded call, so the count and the trace come first and the depth
    // covers the whole call.
    Sent sent(query);
    return next(conn, query);
}

pg_result *PQexecParams(pg_conn *conn, const char *command, int nParams, const Oid *paramTypes,
                        const char *const *paramValues, const int *paramLengths, const int *paramFormats,
                        int resultFormat)
{
    static const auto next = original<pg_result *(*)(pg_conn *, const char *, int, const Oid *, const char *const *,
                                                     const int *, const int *, int)>("PQexecParams");
    Sent sent(command);
    return next(conn, command, nParams, paramTypes, paramValues, paramLengths, paramFormats, resultFormat);
}

pg_result *PQprepare(pg_conn *conn, const char *stmtName, const char *query, int nParams, const Oid *paramTypes)
{
    static const auto next = original<pg_result *(*)(pg_conn *, const char *, const char *, int, const Oid *)>(
        "PQprepare");
    Sent sent(query);
    return next(conn, stmtName, query, nParams, paramTypes);
}

pg_result *PQexecPrepared(pg_conn *conn, const char *stmtName, int nParams, const char *const *paramValues,
                          const int *paramLengths, const int *paramFormats, int resultFormat)
{
    static const auto next = original<pg_result *(*)(pg_conn *, const char *, int, const char *const *, const int *,
                                                     const int *, int)>("PQexecPrepared");
    // The trace shows the prepared statement's name, not its SQL.
    Sent sent(stmtName);
    return next(conn, stmtName, nParams, paramValues, paramLengths, paramFormats, resultFormat);
}

int PQsendQuery(pg_conn *conn, const char *query)
{
    static const auto next = original<int (*)(pg_conn *, const char *)>("PQsendQuery");
    Sent sent(query);
    return next(conn, query);
}

int PQsendQueryParams(pg_conn *conn, const char *command, int nParams, const Oid *paramTypes,
                      const char *const *paramValues, const int *paramLengths, const int *paramFormats,
                      int resultFormat)
{
    static const auto next = original<int (*)(pg_conn *, const char *, int, const Oid *, const char *const *,
                                              const int *, const int *, int)>("PQsendQueryParams");
    Sent sent(command);
    return next(conn, command, nParams, paramTypes, paramValues, paramLengths, paramFormats, resultFormat);
}

int PQsendPrepare(pg_conn *conn, const char *stmtName, const char *query, int nParams, const Oid *paramTypes)
{
    static const auto next = original<int (*)(pg_conn *, const char *, const char *, int, const Oid *)>(
        "PQsendPrepare");
    Sent sent(query);
    return next(conn, stmtName, query, nParams, paramTypes);
}

int PQsendQueryPrepared(pg_conn *conn, const char *stmtName, int nParams, const char *const *paramValues,
                        const int *paramLengths, const int *paramFormats, int resultFormat)
{
    static const auto next = original<int (*)(pg_conn *, const char *, int, const char *const *, const int *,
                                              const int *, int)>("PQsendQueryPrepared");
    Sent sent(stmtName);
    return next(conn, stmtName, nParams, paramValues, paramLengths, paramFormats, resultFormat);
}

pg_conn *PQconnectdb(const char *conninfo)
{
    static const auto next = original<pg_conn *(*)(const char *)>("PQconnectdb");
    // Counted apart from statements, but through the same depth, so a connect made inside another
    // counted call is not counted.
    Sent sent("(connect)", g_connections);
    return next(conninfo);
}

pg_conn *PQconnectdbParams(const char *const *keywords, const char *const *values, int expandDbname)
{
    static const auto next = original<pg_conn *(*)(const char *const *, const char *const *, int)>(
        "PQconnectdbParams");
    Sent sent("(connect)", g_connections);
    return next(keywords, values, expandDbname);
}

} // extern "C"
