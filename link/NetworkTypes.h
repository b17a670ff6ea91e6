#pragma once

// Qt 5's network module registers one of its own types (its network session's shared pointer)
// the first time a socket connects, and two threads connecting their first sockets at the same
// moment register it twice: Qt then warns "Type conversion already registered" on standard
// error. The search connects to every serial device server at once, one worker each, so this
// registers it once, on the thread that starts the search, before any worker connects.
class NetworkTypes
{
public:
    static void registerOnce();
};
