#pragma once

// Counts the round trips the program makes to a catalogue server. The
// program never links libpq: Qt's PostgreSQL driver plugin does, and this
// executable exports libpq's sending functions so that the plugin binds to
// these, which count each statement sent and hand it on to libpq.
namespace roundtrips {

struct Count
{
    long statements = 0;  // each a request and its answer
    long connections = 0; // each several round trips of its own (start-up, authentication)
};

Count now();
Count since(const Count &start);

// With KVARTSON_BENCH_PG_TRACE set, a line among the statements traced, so
// that a reader can tell which action sent them.
void note(const char *text);

} // namespace roundtrips
