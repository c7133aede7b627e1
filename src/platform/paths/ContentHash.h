#pragma once

#include <QString>
#include <cstddef>
#include <memory>

// SHA-256 of bytes given piece by piece, as lowercase hex: the hash of a file can be taken
// while its bytes stream by on their way elsewhere.
class ContentHash
{
public:
    ContentHash();
    ~ContentHash();
    ContentHash(const ContentHash&) = delete;
    ContentHash& operator=(const ContentHash&) = delete;

    // False once a step failed; the hash is then empty.
    bool Add(const void* data, size_t size);
    // Ends the hash: 64 hex digits, or empty after a failure.
    QString Hex();

private:
    struct State;
    std::unique_ptr<State> state;
};
